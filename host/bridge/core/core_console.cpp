#include "host/bridge/core/core_console.h"

#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/bridge/core/core_library.h"
#include "host/bridge/core/core_table.h"
#include "host/bridge/link/board_link.h"
#include "host/devices/models/core_link.h"
#include "platform/clock.h"

namespace host {
namespace {

constexpr size_t kRingSize = 65536;
constexpr size_t kBacklogLimit = 49152;
constexpr size_t kBacklogKept = 16384;

// What the board's console makes of a character that is no text: its break key, the end of an AUTOSAVE, the start
// of a terminal's key sequence, or the code of a cursor or function key. Null for any other.
std::optional<std::string> KeyNameOf(char16_t c)
{
    static constexpr std::pair<char16_t, std::string_view> kNamed[] = {
        {3, "Ctrl-C, its break key"},
        {26, "Ctrl-Z, the end of the program's text"},
        {27, "Escape, the start of a key's code"},
        {127, "the Delete key"},
        {128, "the Up key"},
        {129, "the Down key"},
        {130, "the Left key"},
        {131, "the Right key"},
        {132, "the Insert key"},
        {134, "the Home key"},
        {135, "the End key"},
        {136, "the Page Up key"},
        {137, "the Page Down key"},
        {145, "the F1 key, which ends the program's text"},
        {146, "the F2 key, which ends the program's text and runs it"},
    };
    for (const auto& [code, name] : kNamed) {
        if (c == code)
            return std::string(name);
    }
    if (c >= 147 && c <= 156)
        return "the F" + std::to_string(c - 144) + " key";
    if (c >= 128 && c <= 159)
        return std::string("the code of a key");
    return std::nullopt;
}

// The program without the Ctrl-Z that ends an old file, and without the blank space around it.
std::string_view WithoutEndOfFile(std::string_view program)
{
    const size_t tail = program.find_last_not_of(std::string_view(" \t\r\n\x1A"));
    const size_t kept = tail == std::string_view::npos ? 0 : tail + 1;
    if (program.find(common::kCtrlZ, kept) == std::string_view::npos)
        return program;
    return program.substr(0, kept);
}

} // namespace

std::optional<KeyInProgram> FindKeyInProgram(std::string_view program)
{
    const std::vector<std::string> lines = common::SplitLines(WithoutEndOfFile(program));
    for (size_t index = 0; index < lines.size(); ++index) {
        for (const char16_t c : common::ToUtf16(lines[index])) {
            if (const std::optional<std::string> key = KeyNameOf(c)) {
                const std::string code = std::to_string(static_cast<int>(c));
                return KeyInProgram{.line = static_cast<int>(index) + 1,
                                    .line_text = lines[index],
                                    .message = "the board takes character " + code + " for " + *key +
                                               ": write CHR$(" + code + ") instead"};
            }
        }
    }
    return std::nullopt;
}

void CoreConsole::Write(std::string_view bytes)
{
    if (!g_CoreRunning)
        return;
    unsent_ += bytes;
    SendWaiting();
}

std::string CoreConsole::Read(size_t limit)
{
    SendWaiting();
    if (unread_.size() < limit)
        Receive(limit - unread_.size());
    std::string bytes = unread_.substr(0, limit);
    unread_.erase(0, limit);
    return bytes;
}

void CoreConsole::Collect()
{
    SendWaiting();
    if (unread_.size() > kBacklogLimit)
        unread_.erase(0, unread_.size() - kBacklogKept);
    Receive(kRingSize - unread_.size());
}

void CoreConsole::DiscardOutput()
{
    Receive(kRingSize);
    unread_.clear();
}

bool CoreConsole::IsAtPrompt() const
{
    return g_CoreRunning && unsent_.empty() && g_CoreApi.qln_at_prompt();
}

void CoreConsole::SendWaiting()
{
    if (g_CoreRunning && !unsent_.empty())
        unsent_.erase(0, g_CoreApi.qln_console_write(unsent_.data(), static_cast<int>(unsent_.size())));
}

void CoreConsole::Receive(size_t limit)
{
    if (!g_CoreRunning)
        return;
    char buffer[kRingSize];
    const int count = g_CoreApi.qln_console_read(buffer, static_cast<int>(std::min(limit, sizeof buffer)));
    if (count <= 0)
        return;
    unread_.append(buffer, count);
    last_two_.append(buffer + std::max(count - 2, 0), buffer + count);
    last_two_.erase(0, last_two_.size() - std::min<size_t>(last_two_.size(), 2));
    last_output_time_ = platform::ElapsedMilliseconds();
}

// The program goes in the bytes that a board's serial line would carry.
std::string MakeAutosaveKeys(std::string_view program)
{
    return "AUTOSAVE N\r" + TextToLinkBytes(common::WithLineEnds(WithoutEndOfFile(program), "\r")) + "\r" +
           common::kCtrlZ;
}

} // namespace host
