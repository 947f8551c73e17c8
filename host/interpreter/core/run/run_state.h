// Whether a program runs, and where it stands.
#pragma once

#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/step_flags.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace host {

inline RunState& g_RunState = g_StepFlags.run_state;

// How a run ended, whichever engine ran it.
enum class RunEnd { None, Finished, Error, Stopped };

struct RunOutcome {
    RunEnd end = RunEnd::None;
    int line = 0;     // of the editor, for an error that a line of it caused
    std::string text; // what the status bar shows
};

enum class StepMode : uint8_t {
    None = 0,
    NextLine = 1, // until the source line changes
    Over = 2,     // the same, but not inside a routine that the line calls
    NextStatement = 3,
};

// Whatever makes the run look at the debugger between statements. They share one word, which a run with nothing to
// stop at tests at once.
struct DebuggerFlags {
    bool paused = false;
    bool trace_mode = false;
    bool any_breakpoint = false;
    bool break_on_active = false;
    StepMode step_mode = StepMode::None;
    uint8_t unused[3] = {};
};
static_assert(sizeof(DebuggerFlags) == sizeof(uint64_t));

inline DebuggerFlags g_DebuggerFlags;

// The debugger holds the run, which keeps its state meanwhile.
inline bool& g_DebugPaused = g_DebuggerFlags.paused;

// Times are those of platform::ElapsedMilliseconds.
inline int64_t g_PauseWake = 0;    // when a sleeping run goes on
inline int64_t g_RunStartTime = 0; // when TIMER read 0

// The statement that is running was typed in the command box or comes from a board preset, not from the program.
inline bool g_AtCommandPrompt = false;

// It was typed while no program ran, so the run state is Running only on its behalf.
inline bool g_PromptCommandTyped = false;

// The user asked to quit while a statement was pumping events.
inline bool g_QuitFromNestedLoop = false;

inline int g_CurrentLineIndex = 0;
inline int g_NextLineIndex = 0; // the following record, unless the statement jumps

// The user FUNCTIONs that expressions have called and that have not returned.
inline int g_FunctionDepth = 0;

inline bool IsRunActive()
{
    return g_RunState != RunState::Stopped;
}

// PAUSE: the statement returns at once, and the run goes on that much later.
void SleepRun(int64_t milliseconds);

// The same, and the statement then runs again: for one that waits until a device has room or is done.
void RepeatStatementAfter(int64_t milliseconds);

// For a statement that must wait inside itself: handles events for at most that long and runs the background service.
// False, with the error "Stopped" raised, when the run has been stopped.
bool WaitInsideStatement(int timeout_ms);

// How many StatementExecutions are open.
inline int g_ExecutionDepth = 0;

// True while interpreter code is on the native stack, as it is for an event handler that PumpEvents has called.
// Whatever would rebuild the program must then be queued (deferred.h).
inline bool IsStatementExecuting()
{
    return g_ExecutionDepth > 0;
}

class StatementExecution {
public:
    StatementExecution();
    ~StatementExecution();
    StatementExecution(const StatementExecution&) = delete;
    StatementExecution& operator=(const StatementExecution&) = delete;
};

} // namespace host
