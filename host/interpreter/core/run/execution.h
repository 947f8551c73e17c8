// Running one record of the line table: the step that the slice, a FUNCTION's nested loop and the command box share.
#pragma once

#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/run/flow_state.h"

namespace host {

// Most statements only compute, and are run back to back. Any other may have taken long or raised an interrupt, and
// says so here; only then, and otherwise every so many statements, are the clock and the interrupt sources looked at.
inline constexpr int kStatementsBetweenClockReads = 64;
inline bool& g_NeedsAttention = g_StepFlags.needs_attention;
inline int g_StatementsUntilClockRead = 0;

inline void NoteSlowWork()
{
    g_NeedsAttention = true;
    g_StatementsUntilClockRead = 0;
}

// The tests' switch of what is kept for the program's places (QLN_NO_KEPT_FACTS=1): each run of a record then compiles
// it afresh, so that no tree, no label looked up and nothing that a statement found at an earlier run of it serves a
// later one, and the step notes each record for the Step Back history and the TRACE ring as it begins.
bool KeptFactsOff();

// Runs the record at g_CurrentLineIndex, which must be in the program, and leaves the next in g_NextLineIndex.
void ExecuteCurrentLine();

inline void ApplyOnErrorModeIfNeeded()
{
    if (ErrorPending() || g_OnErrorState.Counts())
        ApplyOnErrorMode();
}

// The window's events have just had their turn, and need another only after a while.
void NoteEventsHandled(int64_t now);

// For a statement that runs long: lets events and the background service have their turn when it is due.
// False, with the error "Stopped" raised, when the run has been stopped.
bool ServiceEventsIfDue();

// Raises "Stopped", and is false, when the run has ended or the user has asked to quit.
[[nodiscard]] bool CheckRunGoesOn();

} // namespace host
