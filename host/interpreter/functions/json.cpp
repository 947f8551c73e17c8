/*
 * Finds one value in a JSON text by scanning it in place. JsonPathValue holds a position in the
 * text and moves it one path step at a time, through StepIntoArray for an index and StepIntoObject
 * for a name. Both pass over unwanted values with JsonSkipValue, so nothing is decoded but member
 * names and a final string. The scan is lenient: it checks the punctuation it needs to find its
 * way and does not validate the rest.
 */
#include "host/interpreter/functions/json.h"

#include "common/text/ascii.h"

#include <optional>

namespace host {
namespace {

constexpr size_t kMostValueCharacters = 255;

bool IsJsonBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

size_t SkipJsonBlanks(std::u16string_view json, size_t position)
{
    while (position < json.size() && IsJsonBlank(json[position]))
        ++position;
    return position;
}

// Past the end this gives a zero character, which equals none of the brackets, quotes or
// separators compared against, so callers can test a position without a bounds check.
char16_t At(std::u16string_view json, size_t position)
{
    return position < json.size() ? json[position] : u'\0';
}

size_t SkipString(std::u16string_view json, size_t position)
{
    for (++position; position < json.size(); ++position) {
        if (json[position] == u'\\')
            ++position;
        else if (json[position] == u'"')
            return position + 1;
    }
    return json.size();
}

// Expects an opening bracket at the position, which brings the depth to 1. In {"a":[1]} the depth
// goes 1, 2, back to 1 at the "]", and the final "}" returns 9.
size_t SkipNested(std::u16string_view json, size_t position)
{
    int depth = 0;
    for (; position < json.size(); ++position) {
        const char16_t c = json[position];
        if (c == u'"') {
            // Brackets inside a string must not be counted. The 1 is taken off because the loop
            // adds it again.
            position = SkipString(json, position) - 1;
        } else if (c == u'{' || c == u'[') {
            ++depth;
        } else if (c == u'}' || c == u']') {
            if (depth == 1)
                return position + 1;
            --depth;
        }
    }
    return json.size();
}

// Past the "," that must follow a value, and the blanks after it; nothing when there is none.
std::optional<size_t> SkipToNextItem(std::u16string_view json, size_t position)
{
    position = SkipJsonBlanks(json, JsonSkipValue(json, position));
    if (At(json, position) != u',')
        return {};
    return SkipJsonBlanks(json, position + 1);
}

// At element `index` of the array at the position.
std::optional<size_t> StepIntoArray(std::u16string_view json, size_t position, int64_t index)
{
    if (At(json, position) != u'[')
        return {};
    position = SkipJsonBlanks(json, position + 1);
    for (int64_t i = 0; i < index; ++i) {
        const std::optional<size_t> next = SkipToNextItem(json, position);
        if (!next)
            return {};
        position = *next;
    }
    // An empty array, a trailing comma or a text that breaks off leaves no element here, even
    // though enough commas were passed.
    if (At(json, position) == u']' || position >= json.size())
        return {};
    return position;
}

// At the value of the first member called `key` of the object at the position.
std::optional<size_t> StepIntoObject(std::u16string_view json, size_t position, std::u16string_view key)
{
    if (At(json, position) != u'{')
        return {};
    position = SkipJsonBlanks(json, position + 1);
    for (;;) {
        if (At(json, position) != u'"')
            return {};
        // The name is compared after decoding, so a key written with escapes still matches.
        // JsonReadString does not tell where the string ended, hence the second pass to skip it.
        const std::u16string name = JsonReadString(json, position);
        position = SkipJsonBlanks(json, JsonSkipValue(json, position));
        if (At(json, position) != u':')
            return {};
        position = SkipJsonBlanks(json, position + 1);
        if (name == key)
            return position;
        const std::optional<size_t> next = SkipToNextItem(json, position);
        if (!next)
            return {};
        position = *next;
    }
}

// Reads up to the first character that is no digit, so an empty index or "-1" gives 0. Digits stop
// counting once the number exceeds 100,000,000, which keeps the result at 1,000,000,009 or less
// and clear of overflow.
int64_t IndexNumber(std::u16string_view digits)
{
    int64_t n = 0;
    for (const char16_t c : digits) {
        if (c < u'0' || c > u'9' || n > 100'000'000)
            break;
        n = n * 10 + (c - u'0');
    }
    return n;
}

std::u16string_view TrimBlanks(std::u16string_view text)
{
    while (!text.empty() && text.front() == u' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == u' ')
        text.remove_suffix(1);
    return text;
}

} // namespace

size_t JsonSkipValue(std::u16string_view json, size_t position)
{
    position = SkipJsonBlanks(json, position);
    const char16_t c = At(json, position);
    if (c == u'"')
        return SkipString(json, position);
    if (c == u'{' || c == u'[')
        return SkipNested(json, position);
    // A number, true, false or null has no closing mark and ends before a blank, a comma or a
    // closing bracket. At a comma nothing is skipped, so a missing value counts as an empty one.
    while (position < json.size() && !IsJsonBlank(json[position]) && json[position] != u',' && json[position] != u'}' &&
           json[position] != u']')
        ++position;
    return position;
}

std::u16string JsonReadString(std::u16string_view json, size_t position)
{
    std::u16string text;
    for (++position; position < json.size() && json[position] != u'"'; ++position) {
        if (json[position] != u'\\') {
            text += json[position];
            continue;
        }
        const char16_t escape = At(json, ++position);
        switch (escape) {
        case u'n': text += u'\n'; break;
        case u'r': text += u'\r'; break;
        case u't': text += u'\t'; break;
        case u'b': text += u'\b'; break;
        case u'f': text += u'\f'; break;
        case u'u': {
            char16_t code = 0;
            for (int i = 0; i < 4 && common::HexDigitValue(At(json, position + 1)) >= 0; ++i)
                code = static_cast<char16_t>(code * 16 + common::HexDigitValue(json[++position]));
            text += code;
            break;
        }
        default:
            // An escaped quote, backslash or slash stands for itself. The check keeps out the zero
            // character that At gives when the text ends right after the backslash.
            if (position < json.size())
                text += escape;
        }
    }
    return text;
}

std::u16string JsonPathValue(std::u16string_view json, std::u16string_view path)
{
    size_t position = 0;
    for (size_t step = 0; step < path.size();) {
        position = SkipJsonBlanks(json, position);
        std::optional<size_t> next;
        // A dot only separates, so a leading or doubled one has no effect.
        if (path[step] == u'.') {
            ++step;
            continue;
        }
        if (path[step] == u'[') {
            const size_t close = path.find(u']', step);
            if (close == path.npos)
                return {};
            next = StepIntoArray(json, position, IndexNumber(path.substr(step + 1, close - step - 1)));
            step = close + 1;
        } else {
            // With neither mark left both searches give npos, and substr then takes the rest of
            // the path as the name. A key that contains "." or "[" therefore cannot be reached.
            const size_t end = std::min(path.find(u'.', step), path.find(u'[', step));
            next = StepIntoObject(json, position, path.substr(step, end - step));
            step = std::min(end, path.size());
        }
        if (!next)
            return {};
        position = *next;
    }
    // An empty path arrives here at once and yields the root value.
    position = SkipJsonBlanks(json, position);
    if (At(json, position) == u'"')
        return JsonReadString(json, position).substr(0, kMostValueCharacters);
    const size_t end = JsonSkipValue(json, position);
    // Trimming matters for an object or array that is never closed, as its text then runs to the
    // end of the input with any spaces there.
    return std::u16string(
        TrimBlanks(json.substr(std::min(position, json.size()), end - std::min(position, json.size())))
            .substr(0, kMostValueCharacters));
}

} // namespace host
