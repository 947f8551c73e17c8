#include "host/interpreter/core/console.h"

#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/key_tables.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/run/keyboard_interrupts.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/graphics/text.h"
#include "host/interpreter/storage/open_files.h"

namespace host {
namespace {

using common::kEscape;

// A program that prints without ever ending its line would otherwise keep all of it for as long as it runs. The
// console shows such a line as rows of its own width anyway, so at this length the line is finished as if it ended.
constexpr size_t kLongestUnfinishedLine = size_t{1} << 16;

const RunReset kReset{[] { g_KeyBuffer.clear(); }};

constexpr int kPs2Release = 0xF000;

void FinishConsoleLine()
{
    WriteConsoleLine(common::ToUtf8(g_ConsolePendingText));
    g_ConsolePendingText.clear();
}

// The position of the last character of the escape sequence that starts at `at`.
size_t EndOfEscapeSequence(std::string_view text, size_t at)
{
    if (!text.substr(++at).starts_with('['))
        return at;
    do {
        ++at;
    } while (at < text.size() && (text[at] < '@' || text[at] > '~'));
    return at;
}

} // namespace

void QueueTypedKeys(std::u16string_view keys)
{
    g_KeyBuffer += keys;
    if (g_OnPs2Routine.empty())
        return;
    for (const char16_t key : keys) {
        if (const int code = GetPs2ScanCode(key))
            g_Ps2Queue.insert(g_Ps2Queue.end(), {code, code | kPs2Release});
    }
}

void WriteConsoleOutput(std::u16string_view text, bool newline)
{
    if (!CheckAllocation(g_ConsolePendingText.size() + text.size(), sizeof(char16_t)))
        return;
    if (g_BoardOptions.lcd_console)
        EchoConsoleToDisplay(text, newline);
    g_ConsolePendingText += text;
    if (newline || g_ConsolePendingText.size() >= kLongestUnfinishedLine)
        FinishConsoleLine();
}

void FlushPendingConsoleText()
{
    if (!g_ConsolePendingText.empty())
        FinishConsoleLine();
}

void PrintToChannel(int channel, std::string_view text)
{
    if (channel > 0)
        WriteFileChannel(channel, common::ToUtf16(text) + u"\r\n");
    else
        ConsolePrint(text);
}

void PrintMultiLine(int channel, std::string_view text)
{
    FlushPendingConsoleText();
    for (const std::string& line : common::SplitLines(text))
        PrintToChannel(channel, line);
}

std::string StripEscapeSequences(std::string_view text)
{
    std::string plain;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == kEscape)
            at = EndOfEscapeSequence(text, at);
        else
            plain += static_cast<unsigned char>(text[at]) < ' ' ? ' ' : text[at];
    }
    return plain;
}

} // namespace host
