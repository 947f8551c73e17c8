// The interpreter's share of one turn of the main loop.
#include "host/interpreter/core/run/breakpoints.h"
#include "host/interpreter/core/run/execution.h"
#include "host/interpreter/core/run/statement_step.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/run/interrupts.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/frontend.h"
#include "platform/clock.h"

namespace host {
namespace {

constexpr int kStatementsPerSlice = 50'000;
constexpr int kSliceMs = 21;
constexpr int kStatementsBetweenStopKeyTests = 1024;
constexpr int kTraceIntervalMs = 250;

int64_t g_next_trace_time = 0;

const RunReset kReset{[] { g_next_trace_time = 0; }, ResetTime::RunStart};

void FinishFailedStatement()
{
    if (g_QuitFromNestedLoop && IsRunActive())
        EndRun(RunEnd::Stopped, "Stopped");
    if (IsRunActive())
        ReportRunError();
    ClearInterpreterError();
}

// After a statement that left an error, a wait, the end of the run or ON ERROR SKIP's count to see to.
[[gnu::noinline]] bool FinishStatementSlowly()
{
    if (IsRunActive())
        ApplyOnErrorModeIfNeeded();
    if (ErrorPending())
        FinishFailedStatement();
    else if (IsRunActive())
        g_CurrentLineIndex = g_NextLineIndex;
    return g_RunState == RunState::Running;
}

// What a statement may have asked for by raising g_NeedsAttention, looked at before the next one runs. True while
// the debugger is active.
bool AttendBeforeStatement()
{
    g_NeedsAttention = false;
    const bool debugging = IsDebuggerActive();
    if (!debugging)
        NoteDebuggerInactive();
    if (IsInProgram(g_CurrentLineIndex))
        RunPendingInterrupt();
    return debugging;
}

// Runs statements from the count on while the debugger is active or, for kDebugging false, inactive, as
// AttendBeforeStatement finds it. True when it found the debugger's state changed, with the count moved on.
template <bool kDebugging>
bool RunStatementsWhile(int& count, int budget, int64_t deadline)
{
    for (; count <= budget; ++count) {
        const int index = g_CurrentLineIndex;
        if (!IsInProgram(index)) {
            EndRun(RunEnd::Finished, "Program finished");
            return false;
        }
        if (kDebugging && PausesBeforeStatement())
            return false;
        ExecuteCurrentLineInline(kDebugging);
        // Only a statement that took the long way, or the debugger's tests, can have raised g_NeedsAttention.
        bool may_need_attention = kDebugging;
        if (IsStepQuiet()) [[likely]] {
            g_CurrentLineIndex = g_NextLineIndex;
        } else {
            if (!FinishStatementSlowly())
                return false;
            may_need_attention = true;
        }
        if (kDebugging && PausesAfterStatement(index))
            return false;

        if ((may_need_attention && g_NeedsAttention) || count % kStatementsBetweenClockReads == 0) [[unlikely]] {
            if (g_DebugPaused || platform::ElapsedMilliseconds() >= deadline)
                return false;
            if (count % kStatementsBetweenStopKeyTests == 0 && CheckStopKeys())
                return false;
            if (g_NeedsAttention && count < budget && AttendBeforeStatement() != kDebugging) {
                ++count;
                return true;
            }
        }
    }
    return false;
}

void RunStatements(int budget, int64_t deadline)
{
    int count = 1;
    bool debugging = AttendBeforeStatement();
    while (debugging ? RunStatementsWhile<true>(count, budget, deadline)
                     : RunStatementsWhile<false>(count, budget, deadline))
        debugging = !debugging;
}

void WakeIfDue(int64_t now)
{
    if (now >= g_PauseWake)
        g_RunState = RunState::Running;
    else
        RunPendingInterrupt();
}

} // namespace

void RunInterpreterSlice()
{
    if (IsStatementExecuting())
        return;
    const StatementExecution execution;
    ServiceBackground();
    if (g_DebugPaused || !IsRunActive())
        return;

    const int64_t now = platform::ElapsedMilliseconds();
    ClearInterpreterError();
    if (g_RunState == RunState::Sleeping)
        WakeIfDue(now);
    if (g_RunState != RunState::Running || (g_TraceMode && now < g_next_trace_time))
        return;
    if (g_TraceMode)
        g_next_trace_time = now + kTraceIntervalMs;

    NoteEventsHandled(now);
    RebuildRoutineBreakpointMap();
    RunStatements(g_TraceMode ? 1 : kStatementsPerSlice, now + kSliceMs);
}

} // namespace host
