#include "host/interpreter/core/run/execution.h"
#include "host/interpreter/core/run/statement_step.h"

#include "host/interpreter/core/run/breakpoints.h"
#include "host/interpreter/core/run/debugging.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/core/run/trace.h"
#include "host/interpreter/core/source.h"
#include "host/interpreter/core/statements/statement.h"
#include "host/interpreter/frontend.h"
#include "platform/clock.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace host {
namespace {

constexpr int kEventIntervalMs = 20;

// Far beyond any real wait, and far from overflowing the clock.
constexpr int64_t kLongestSleepMs = int64_t{1} << 60;

int64_t g_next_event_time = 0;

} // namespace

void ExecutePendingRest()
{
    const PendingRest rest = std::exchange(g_Flow.pending_rest, {});
    ExecuteInlineStatements(rest.text);
}

// The tests' switch of what is kept for the program's places (QLN_NO_KEPT_FACTS=1, which the desktop program takes out
// of its environment). Read once.
bool KeptFactsOff()
{
    static const bool off = [] {
        const char* value = std::getenv("QLN_NO_KEPT_FACTS");
        return value && std::string_view(value) == "1";
    }();
    return off;
}

namespace {

// Runs the record from a source of its own, made and compiled for this run alone; the record keeps no statement, so
// that its next run comes here again. The record holds the source, to be looked at as the record's, until it runs
// again or the program changes; each run holds its own for as long as it runs, since the statement may still be
// running beneath a later run of the record (a recursion). A source is freed as soon as neither holds it, so that a
// long run holds no more of them than the records that run at once.
void ExecuteAfresh(ProgramLine& line)
{
    line.source = std::make_shared<Source>(line.text);
    const std::shared_ptr<Source> source = line.source;
    CompileSource(*source);
    source->statement->Run();
}

} // namespace

void ExecuteFirstTime(ProgramLine& line)
{
    if (KeptFactsOff()) [[unlikely]]
        return ExecuteAfresh(line);
    if (!line.source)
        line.source = std::make_shared<Source>(line.text);
    // The statement may change the program, and with it the record: only the source is sure to outlive it.
    Source& source = *line.source;
    CompileSource(source);
    line.statement = source.statement.get();
    source.statement->Run();
}

void ExecuteCurrentLine()
{
    ExecuteCurrentLineInline(IsDebuggerActive());
}

void SleepRun(int64_t milliseconds)
{
    g_PauseWake = platform::ElapsedMilliseconds() + std::clamp<int64_t>(milliseconds, 0, kLongestSleepMs);
    g_RunState = RunState::Sleeping;
}

void RepeatStatementAfter(int64_t milliseconds)
{
    SleepRun(milliseconds);
    if (g_Flow.inline_mode)
        g_Flow.repeats = true;
    else
        g_NextLineIndex = g_CurrentLineIndex;
}

bool CheckRunGoesOn()
{
    if (IsRunActive() && !g_QuitFromNestedLoop)
        return true;
    ClearInterpreterError();
    SetInterpreterError("Stopped");
    return false;
}

bool WaitInsideStatement(int timeout_ms)
{
    {
        const ScannerGuard guard;
        ServiceBackground();
        UpdateConsolePendingLine();
        if (!CheckStopKeys())
            PumpEvents(timeout_ms);
        RebuildRoutineBreakpointMap();
    }
    NoteEventsHandled(platform::ElapsedMilliseconds());
    g_NeedsAttention = true;
    return CheckRunGoesOn();
}

void NoteEventsHandled(int64_t now)
{
    g_next_event_time = now + kEventIntervalMs;
}

bool ServiceEventsIfDue()
{
    g_StatementsUntilClockRead = kStatementsBetweenClockReads;
    return platform::ElapsedMilliseconds() < g_next_event_time || WaitInsideStatement(0);
}

StatementExecution::StatementExecution()
{
    ++g_ExecutionDepth;
}

StatementExecution::~StatementExecution()
{
    if (--g_ExecutionDepth == 0)
        ReleaseRetiredSources();
}

} // namespace host
