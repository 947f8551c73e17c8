/*
 * Lays out text in lines of limited width. WrapWordList packs a sorted word list with commas, and
 * WrapText breaks running text at blanks.
 */
#include "host/interpreter/text/wrapping.h"

#include "common/text/ascii.h"
#include "common/text/encoding.h"

namespace host {

std::string WrapWordList(std::span<const std::string_view> words)
{
    // Does not include the four blanks of indent added at the end.
    constexpr size_t kWidth = 70;
    std::vector<std::string_view> sorted(words.begin(), words.end());
    std::erase_if(sorted, [](std::string_view word) { return word.empty() || word == "REM"; });
    std::ranges::sort(sorted, common::LessIgnoringCase);
    // Drops only equal neighbours, so the sort has to come first.
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());

    std::vector<std::string> lines;
    for (const std::string_view word : sorted) {
        // The 2 is for the comma and blank.
        if (lines.empty() || lines.back().size() + word.size() + 2 > kWidth)
            lines.emplace_back(word);
        else
            lines.back().append(", ").append(word);
    }
    std::string text;
    for (const std::string& line : lines)
        text += "    " + line + "\n";
    return text;
}

std::vector<std::string> WrapText(std::string_view text, size_t width)
{
    // Widths count UTF-16 units, not bytes of UTF-8.
    const std::u16string characters = common::ToUtf16(text);
    std::u16string_view rest = characters;
    std::vector<std::string> lines;
    // `width` must be at least 1, or the rest never gets shorter.
    while (rest.size() > width) {
        // The last blank within the width is dropped at the break: "hello world foo" at width 10
        // gives "hello" and "world foo". A longer word is cut at the width.
        const size_t blank = rest.substr(0, width).rfind(u' ');
        const bool at_blank = blank != std::u16string_view::npos;
        lines.push_back(common::ToUtf8(rest.substr(0, at_blank ? blank : width)));
        rest.remove_prefix(at_blank ? blank + 1 : width);
    }
    lines.push_back(common::ToUtf8(rest));
    return lines;
}

} // namespace host
