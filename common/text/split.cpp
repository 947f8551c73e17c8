/*
 * Cuts and rewrites text into new strings, so the results don't depend on the caller's buffer.
 * Lines pass through WithLineEnds, which reduces the kinds of line end to one, and then through
 * Split.
 */
#include "common/text/split.h"

#include "common/text/ascii.h"

namespace common {

std::vector<std::string> Split(std::string_view text, char separator)
{
    std::vector<std::string> fields;
    for (size_t end; (end = text.find(separator)) != text.npos; text.remove_prefix(end + 1))
        fields.emplace_back(text.substr(0, end));
    fields.emplace_back(text);
    return fields;
}

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines = Split(WithLineEnds(text, "\n"), '\n');
    // Text that ends in a line end leaves an empty last field, and so does empty text, which thus
    // has no lines.
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

std::vector<std::string> SplitWords(std::string_view text)
{
    std::vector<std::string> words;
    while (!(text = TrimLeft(text)).empty()) {
        const size_t length = std::ranges::find_if(text, IsSpace<char>) - text.begin();
        words.emplace_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return words;
}

std::string Join(std::span<const std::string> parts, std::string_view separator)
{
    std::string text;
    for (const std::string& part : parts) {
        // Tells the first part by its address, so an empty first part still gets a separator after
        // it.
        if (&part != parts.data())
            text += separator;
        text += part;
    }
    return text;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string result;
    // The search goes on behind each match, so inserted text is not searched again. An empty
    // `from` leaves the text as it is.
    for (size_t at; !from.empty() && (at = text.find(from)) != text.npos; text.remove_prefix(at + from.size()))
        result.append(text.substr(0, at)).append(to);
    return result.append(text);
}

std::string WithLineEnds(std::string_view text, std::string_view line_end)
{
    std::string result;
    result.reserve(text.size());
    // Remembers a CR, so that the LF of a CR LF adds no second line end.
    char previous = 0;
    for (const char c : text) {
        if (c != '\r' && c != '\n')
            result += c;
        else if (c == '\r' || previous != '\r')
            result += line_end;
        previous = c;
    }
    return result;
}

std::string UpperCase(std::string_view text)
{
    std::string result(text);
    std::ranges::transform(result, result.begin(), ToUpper<char>);
    return result;
}

std::string LowerCase(std::string_view text)
{
    std::string result(text);
    std::ranges::transform(result, result.begin(), ToLower<char>);
    return result;
}

} // namespace common
