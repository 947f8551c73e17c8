// The tests that a run makes around each statement while the debugger has something to stop at.
#pragma once

#include "host/interpreter/core/run/debugging.h"

namespace host {

// The record from which the run was resumed, whose breakpoint is passed once; -1 for none.
inline int g_ResumeSkipIndex = -1;

// A step ends only after something has run.
inline bool g_StepHasRun = false;

inline void NoteStatementBegun()
{
    if (g_AtCommandPrompt)
        return;
    g_ResumeSkipIndex = -1;
    g_StepHasRun = true;
}

inline bool IsDebuggerActive()
{
    return g_AnyBreakpoint || g_StepMode != StepMode::None || g_DebugPaused || g_BreakOnActive || g_TraceMode;
}

// For the slice. True when the run has been paused.
bool PausesBeforeStatement();
bool PausesAfterStatement(int executed_index);

// For a FUNCTION's nested loop, which cannot return to the main loop and so waits where it is.
// False when the run was stopped meanwhile.
bool PauseInsideFunctionIfDue(std::string_view function);

} // namespace host
