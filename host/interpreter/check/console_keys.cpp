/*
 * Finds the characters in a program's text that a board's console would act on as keys. The text
 * first loses a closing Ctrl-Z, then its lines are searched until the caller's limit is reached.
 * The search for a single key is the same search with a limit of 1.
 */
#include "host/interpreter/check/console_keys.h"

#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "common/text/split.h"

#include <utility>

namespace host {
namespace {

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
    // The named codes are tried first, so this sees what they leave: 147 gives F3 and 156 gives
    // F12. Codes such as 133 or 157 fall through to the general answer below.
    if (c >= 147 && c <= 156)
        return "the F" + std::to_string(c - 144) + " key";
    if (c >= 128 && c <= 159)
        return std::string("the code of a key");
    return std::nullopt;
}

} // namespace

std::string_view WithoutEndOfFile(std::string_view program)
{
    // A program of nothing but blanks and Ctrl-Z keeps 0 characters. In "A^ZB^Z" the last kept
    // character is B, so the inner Ctrl-Z stays and is still found as a key. Without a Ctrl-Z in
    // the tail, the text comes back whole, blanks included.
    const size_t tail = program.find_last_not_of(std::string_view(" \t\r\n\x1A"));
    const size_t kept = tail == std::string_view::npos ? 0 : tail + 1;
    if (program.find(common::kCtrlZ, kept) == std::string_view::npos)
        return program;
    return program.substr(0, kept);
}

std::vector<KeyInProgram> FindKeysInProgram(std::string_view program, size_t limit)
{
    std::vector<KeyInProgram> keys;
    const std::vector<std::string> lines = common::SplitLines(WithoutEndOfFile(program));
    for (size_t index = 0; index < lines.size() && keys.size() < limit; ++index) {
        // Compares UTF-16 units, because the UTF-8 bytes of ordinary letters also fall between 128
        // and 159: À is 192 here, but its second byte is 128.
        for (const char16_t c : common::ToUtf16(lines[index])) {
            if (const std::optional<std::string> key = KeyNameOf(c)) {
                const std::string code = std::to_string(static_cast<int>(c));
                keys.push_back({.line = static_cast<int>(index) + 1,
                                .line_text = lines[index],
                                .message = "the board takes character " + code + " for " + *key + ": write CHR$(" +
                                           code + ") instead"});
                break;
            }
        }
    }
    return keys;
}

std::optional<KeyInProgram> FindKeyInProgram(std::string_view program)
{
    std::vector<KeyInProgram> keys = FindKeysInProgram(program, 1);
    if (keys.empty())
        return std::nullopt;
    return std::move(keys.front());
}

} // namespace host
