// The step that runs one record, for the loops that run many: the slice and a FUNCTION's nested loop have it inline.
#pragma once

#include "host/interpreter/core/run/breakpoints.h"
#include "host/interpreter/core/run/execution.h"
#include "host/interpreter/core/run/flow_state.h"
#include "host/interpreter/core/run/run_path.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/run/trace.h"
#include "host/interpreter/core/source.h"
#include "host/interpreter/core/step_flags.h"
#include "host/interpreter/core/statements/statement.h"

#include <new>
#include <stdexcept>
#include <utility>

namespace host {

[[gnu::noinline]] void ExecutePendingRest();
[[gnu::noinline]] void ExecuteFirstTime(ProgramLine& line);

// What the step notes of a record of the program that it starts while the debugger is inactive, for the Step Back
// history and the TRACE ring (see run_path.h). The debugger's own notes are made only while it is active (see
// NoteDebuggerInactive).
[[gnu::always_inline]] inline void NoteRecordBegun(const ProgramLine&, int index)
{
    NoteRecordInPath(index);
}

// The same for a loop that may run with the debugger active, or for the command box, whose statements only the TRACE
// ring sees.
[[gnu::always_inline]] inline void NoteRecordBegun(const ProgramLine& line, int index, bool debugging)
{
    if (debugging || g_AtCommandPrompt) [[unlikely]] {
        if (g_AtCommandPrompt) {
            WriteOutRunPath();
            return RecordTraceLine(line.source_line, index);
        }
        NoteProgramStatementBegun();
    }
    NoteRecordBegun(line, index);
}

// Whether a statement of the program may go on to the next record itself, as the step would go on to it: no error,
// wait or end of the run to see to, no statement of ON ERROR SKIP's to count, nothing to attend to between statements,
// no debugger to stop at each record, and no rest of a single-line IF to run in place of one. A FUNCTION's loop looks
// at the clock by itself and leaves what needs attention to the slice, so a statement of its body need not.
inline bool MayPassRecordsInPlace()
{
    const bool quiet = IsStepQuiet() || (g_FunctionDepth > 0 && IsStepQuiet<false>());
    return quiet && !IsDebuggerActive() && !g_AtCommandPrompt && g_Flow.pending_rest.index == 0;
}

// Runs a record that has run before as the step runs it, for a statement that has found that it goes on there and
// that MayPassRecordsInPlace. What the record raises is seen after the statement that ran it, and names the record.
inline void RunRecordInPlace(int index)
{
    const ProgramLine& line = g_ProgramLines[index];
    NoteRecordBegun(line, index);
    g_CurrentLineIndex = index;
    g_NextLineIndex = index + 1;
    g_Flow.arrived_from_branch_test = std::exchange(g_Flow.branch_test_jumped, false);
    line.statement->Run();
}

// ExecuteCurrentLine, for a loop that knows whether the debugger is active.
[[gnu::always_inline]] inline void ExecuteCurrentLineInline(bool debugging)
{
    const int index = g_CurrentLineIndex;
    ProgramLine& line = g_ProgramLines[index];
    NoteRecordBegun(line, index, debugging);

    g_NextLineIndex = index + 1;
    g_Flow.arrived_from_branch_test = std::exchange(g_Flow.branch_test_jumped, false);
    try {
        if (g_Flow.pending_rest.index == index) [[unlikely]]
            ExecutePendingRest();
        else if (line.statement) [[likely]]
            line.statement->Run();
        else
            ExecuteFirstTime(line);
    } catch (const std::bad_alloc&) {
        SetInterpreterError(kNotEnoughMemory);
    } catch (const std::length_error&) {
        SetInterpreterError(kNotEnoughMemory);
    }
}

} // namespace host
