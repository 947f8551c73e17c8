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
        EndRun("Stopped");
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

// What a statement may have asked for by raising g_NeedsAttention, looked at before the next one runs.
void AttendBeforeStatement(bool& debugging)
{
    g_NeedsAttention = false;
    debugging = IsDebuggerActive();
    if (IsInProgram(g_CurrentLineIndex))
        RunPendingInterrupt();
}

void RunStatements(int budget, int64_t deadline)
{
    bool debugging = false;
    AttendBeforeStatement(debugging);
    for (int count = 1; count <= budget; ++count) {
        const int index = g_CurrentLineIndex;
        if (!IsInProgram(index))
            return EndRun("Program finished");
        if (debugging && PausesBeforeStatement())
            return;
        ExecuteCurrentLineInline();
        // Only a statement that took the long way, or the debugger's tests, can have raised g_NeedsAttention.
        bool may_need_attention = debugging;
        if (IsStepQuiet()) [[likely]] {
            g_CurrentLineIndex = g_NextLineIndex;
        } else {
            if (!FinishStatementSlowly())
                return;
            may_need_attention = true;
        }
        if (debugging && PausesAfterStatement(index))
            return;

        if ((may_need_attention && g_NeedsAttention) || count % kStatementsBetweenClockReads == 0) [[unlikely]] {
            if (g_DebugPaused || platform::ElapsedMilliseconds() >= deadline)
                return;
            if (count % kStatementsBetweenStopKeyTests == 0 && CheckStopKeys())
                return;
            if (g_NeedsAttention && count < budget)
                AttendBeforeStatement(debugging);
        }
    }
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
