// The host interpreter's side of the debugger: flags that the run reads between statements, and pausing and stepping.
#pragma once

#include "host/interpreter/core/run/run_state.h"

#include <array>

namespace host {

inline StepMode& g_StepMode = g_DebuggerFlags.step_mode;

// Simulate > Trace: one statement every 250 ms, highlighted.
inline bool& g_TraceMode = g_DebuggerFlags.trace_mode;

// The frontend keeps these two, so that a run with nothing to stop at need not ask it.
inline bool& g_AnyBreakpoint = g_DebuggerFlags.any_breakpoint;
inline bool& g_BreakOnActive = g_DebuggerFlags.break_on_active;

// The source lines last entered, for Step Back.
struct RunHistory {
    static constexpr int kSize = 1024;

    std::array<int, kSize> lines{};
    uint64_t count = 0;         // ever recorded
    int step_back_position = 0; // 0 where the run stands

    void Record(int line) { lines[count++ % kSize] = line; }
};

inline RunHistory g_RunHistory;

// The line at which the run stands, then those that ran before it, newest first.
std::vector<int> GetHostStepBackHistory();

// Holds a run that is going, and shows where. What is left of a PAUSE is served after it resumes.
void PauseHostRun();

// Lets a paused run go on, unless PrepareRun refuses.
void ResumeHostRun();

// Resumes a paused run until the step's target.
void StepHostRun(StepMode mode);

// Moves a paused run to the next source line without running anything.
void SkipHostLine();

} // namespace host
