// The steps around each statement. The statement loop and the compiled stream share them, so that either can take over
// from the other at any statement.
#pragma once

#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/statement_flags.h"
#include "firmware/interpreter/statement_loop.h"

namespace fw {

inline void NoteLine(Text line)
{
    CurrentLinePtr = line;
    TraceBuff[TraceBuffIndex] = line;
    TraceBuffIndex = (TraceBuffIndex + 1) & (kTraceLines - 1);
}

// What TRACE ON prints as a line starts. TRACE defines it (statements/flow/user_aids.cpp).
void TraceLine(Text line);

// DispatchStatement under ON ERROR SKIP or IGNORE: a statement that fails counts as having ended.
void DispatchSkippingErrors(Text statement);

// What FinishStatement does when any of the statement loop's flags is set.
void AttendStatementFlags();

// Between two statements. An interrupt routine is entered by changing `nextstmt`.
[[gnu::always_inline]] inline void FinishStatement()
{
    if (OptionErrorSkip > 0 && OptionErrorSkip < kOnErrorSkipLimit && ExecDepth <= ErrorSkipDepth) [[unlikely]] {
        --OptionErrorSkip;
        ErrorSkipDepth = ExecDepth;
    }
    if (StatementChecks.any != 0) [[unlikely]]
        AttendStatementFlags();
}

} // namespace fw
