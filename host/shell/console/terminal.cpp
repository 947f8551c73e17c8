#include "host/shell/console/terminal.h"

#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "host/bridge/frontend.h"
#include "host/bridge/link/monitor.h"
#include "host/shell/console/console_rows.h"
#include "host/shell/main_window.h"
#include "platform/clock.h"

#include <utility>

namespace host {
namespace {

using common::kDelete;
using common::kEscape;
constexpr size_t kTabWidth = 8;

// A stream of noise must not be swallowed for ever as one sequence's parameters.
constexpr size_t kLongestSequence = 64;

enum class EscapeState { None, AfterEscape, InSequence };

struct Terminal {
    std::u16string line;
    UnfinishedRow row;
    bool after_carriage_return = false;
    EscapeState escape = EscapeState::None;
    std::u16string parameters;
    bool is_flush_due = false;
    int64_t flushed_at = 0;
};

Terminal g_terminal;

// Clearing the screen is the only sequence that means anything to a list of rows.
void ContinueSequence(char16_t character)
{
    if ((character < u'@' || character > u'~') && g_terminal.parameters.size() < kLongestSequence) {
        g_terminal.parameters += character;
        return;
    }
    g_terminal.escape = EscapeState::None;
    if (character == u'J' && g_terminal.parameters == u"2") {
        ClearConsole();
        g_terminal.line.clear();
    }
}

void AddToLine(char16_t character)
{
    std::u16string& line = g_terminal.line;
    // A carriage return without a line feed rewrites the line.
    if (std::exchange(g_terminal.after_carriage_return, false))
        line.clear();
    if (character == u'\t')
        line.append(kTabWidth - line.size() % kTabWidth, u' ');
    else if (character >= u' ')
        line += character;
    if (line.size() >= kConsoleRowLength)
        FlushConsoleStatusLine();
}

void ConsumePlain(char16_t character)
{
    switch (character) {
    case u'\a': break;
    case u'\b':
    case kDelete:
        if (!g_terminal.line.empty())
            g_terminal.line.pop_back();
        break;
    case u'\n':
        FlushConsoleStatusLine();
        g_terminal.after_carriage_return = false;
        break;
    case u'\r': g_terminal.after_carriage_return = true; break;
    case kEscape: g_terminal.escape = EscapeState::AfterEscape; break;
    default: AddToLine(character);
    }
}

bool HasFlushIntervalPassed()
{
    return platform::ElapsedMilliseconds() - g_terminal.flushed_at >= kUnfinishedLineIntervalMs;
}

// A board's console carries bytes, one a character, and the board's own fonts and text screens show those from 128
// on as code page 437: FRAME draws its boxes with them.
char16_t BoardCharacter(char16_t byte)
{
    return byte >= 0x80 && byte <= 0xFF ? common::Cp437Character(static_cast<uint8_t>(byte)) : byte;
}

} // namespace

void ConsumeTerminalText(std::string_view text)
{
    for (const char16_t byte : common::ToUtf16(text)) {
        const char16_t character = BoardCharacter(byte);
        switch (g_terminal.escape) {
        case EscapeState::None: ConsumePlain(character); break;
        case EscapeState::InSequence: ContinueSequence(character); break;
        case EscapeState::AfterEscape:
            g_terminal.escape = character == u'[' ? EscapeState::InSequence : EscapeState::None;
            g_terminal.parameters.clear();
            break;
        }
    }
    FlushTerminalLine(false);
}

void FlushTerminalLine(bool now)
{
    g_terminal.is_flush_due = !now && g_terminal.row.IsShown() && !HasFlushIntervalPassed();
    if (g_terminal.is_flush_due)
        return;
    g_terminal.flushed_at = platform::ElapsedMilliseconds();
    if (g_terminal.row.IsShown() || !g_terminal.line.empty())
        g_terminal.row.Show(common::ToUtf8(g_terminal.line));
}

void ShowOverdueTerminalLine()
{
    if (g_terminal.is_flush_due && HasFlushIntervalPassed())
        FlushTerminalLine(true);
}

void FlushConsoleStatusLine()
{
    const std::string line = common::ToUtf8(std::exchange(g_terminal.line, {}));
    g_terminal.row.Finish(line);
    if (const BoardLink* link = MonitoredLink(); link && link->ShowsLinesOnStatusBar())
        SetLastOutputText("Real Zedu: " + line);
}

bool HasUnfinishedTerminalLine()
{
    return !g_terminal.line.empty();
}

} // namespace host
