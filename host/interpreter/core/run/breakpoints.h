// The tests that a run makes around each statement while the debugger has something to stop at.
#pragma once

#include "host/interpreter/core/run/debugging.h"

namespace host {

// The record from which the run was resumed, whose breakpoint is passed once; -1 for none.
inline int g_ResumeSkipIndex = -1;

// A step ends only after something has run.
inline bool g_StepHasRun = false;

// Of a statement of the program, not of one typed in the command box.
inline void NoteProgramStatementBegun()
{
    g_ResumeSkipIndex = -1;
    g_StepHasRun = true;
}

// Only the debugger reads what NoteProgramStatementBegun notes, so the loops note it only while the debugger is active.
// One that finds the debugger inactive notes it at once instead: nothing can make the debugger active again before
// the next statement has begun, short of the events that a loop looks at between statements.
inline void NoteDebuggerInactive()
{
    NoteProgramStatementBegun();
}

inline bool IsDebuggerActive()
{
    uint64_t word;
    std::memcpy(&word, &g_DebuggerFlags, sizeof word);
    return word != 0;
}

// For the slice. True when the run has been paused.
bool PausesBeforeStatement();
bool PausesAfterStatement(int executed_index);

// For a FUNCTION's nested loop, which cannot return to the main loop and so waits where it is.
// False when the run was stopped meanwhile.
bool PauseInsideFunctionIfDue(std::string_view function);

} // namespace host
