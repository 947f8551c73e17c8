// The step that runs one record, for the loops that run many: the slice and a FUNCTION's nested loop have it inline.
#pragma once

#include "host/interpreter/core/run/breakpoints.h"
#include "host/interpreter/core/run/execution.h"
#include "host/interpreter/core/run/trace.h"
#include "host/interpreter/core/source.h"
#include "host/interpreter/core/statements/statement.h"

#include <new>
#include <stdexcept>
#include <utility>

namespace host {

[[gnu::noinline]] void ExecutePendingRest();
[[gnu::noinline]] void ExecuteFirstTime(ProgramLine& line);

// ExecuteCurrentLine.
[[gnu::always_inline]] inline void ExecuteCurrentLineInline()
{
    const int index = g_CurrentLineIndex;
    ProgramLine& line = g_ProgramLines[index];
    // Read once: the records of the history and the trace could be the line's fields, as far as the compiler knows.
    const int source_line = line.source_line;
    if (!g_AtCommandPrompt) [[likely]] {
        if (line.starts_line)
            g_RunHistory.Record(source_line);
        NoteProgramStatementBegun();
    }
    RecordTraceLine(source_line, index);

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
