// The host interpreter's side of the debugger: flags that the run reads between statements, and pausing and stepping.
#pragma once

#include "host/interpreter/core/run/run_state.h"

#include <array>

namespace host {

enum class StepMode {
    None = 0,
    NextLine = 1, // until the source line changes
    Over = 2,     // the same, but not inside a routine that the line calls
    NextStatement = 3,
};

inline StepMode g_StepMode = StepMode::None;

// Simulate > Trace: one statement every 250 ms, highlighted.
inline bool g_TraceMode = false;

// The frontend keeps these two, so that a run with nothing to stop at need not ask it.
inline bool g_AnyBreakpoint = false;
inline bool g_BreakOnActive = false;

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
