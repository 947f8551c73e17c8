/*
 * Shows executed lines as bracketed source line numbers, either as they run or as a list of the
 * latest ones. RecordTraceLine fills the ring whether or not tracing is on, so the switch decides
 * only whether a line is also shown at once. Shown lines gather in the pending console text, which
 * is flushed a row at a time.
 */
#include "host/interpreter/core/run/trace.h"

#include "common/text/encoding.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/run/execution.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/run/run_path.h"
#include "host/interpreter/core/subcommands.h"

namespace host {
namespace {

constexpr size_t kTraceRowWidth = 79;

const RunReset kReset{[] {
    NoteRecordsAtOnce(false);
    g_TraceRing.is_on = false;
    // With 0 here no line can continue the previous one, so the first line recorded after a reset
    // counts.
    g_TraceRing.last_line = 0;
    g_TraceRing.last_index = 0;
}};

std::string Bracketed(int source_line)
{
    return "[" + std::to_string(source_line) + "]";
}

// A line traced as it runs is noted as it begins, not with its stretch.
void SwitchTrace(bool on)
{
    if (!ExpectStatementEnd())
        return;
    NoteRecordsAtOnce(on);
    g_TraceRing.is_on = on;
}

// TRACE LIST n
void ListTrace()
{
    const int64_t wanted = EvalInteger();
    if (!Require(wanted >= 1 && wanted <= TraceRing::kSize, "TRACE LIST: 1 to 256 lines"))
        return;
    WriteOutRunPath();
    std::string row;
    // Oldest first: with count 300 and n 3, back goes 3, 2, 1 and reads slots 41, 42 and 43.
    for (uint64_t back = std::min<uint64_t>(wanted, g_TraceRing.count); back > 0; --back)
        row += Bracketed(g_TraceRing.lines[(g_TraceRing.count - back) % TraceRing::kSize]);
    FlushPendingConsoleText();
    PrintToChannel(0, row);
}

} // namespace

void ShowTracedLine(int source_line)
{
    if (g_AtCommandPrompt)
        return;
    g_ConsolePendingText += common::BytesToText(Bracketed(source_line));
    if (g_ConsolePendingText.size() > kTraceRowWidth) {
        FlushPendingConsoleText();
        NoteSlowWork();
    }
}

// TRACE ON | OFF | LIST n
void StmtTrace()
{
    static constexpr Subcommand kForms[] = {
        {"ON", [] { SwitchTrace(true); }},
        {"OFF", [] { SwitchTrace(false); }},
        {"LIST", ListTrace},
    };
    DispatchSubcommand(kForms, "Expected TRACE ON, TRACE OFF or TRACE LIST n");
}

} // namespace host
