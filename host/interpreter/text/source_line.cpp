/*
 * Small scanners from which the other text tools build their reading of BASIC lines. They return
 * positions or views into the caller's text, so a result is valid only as long as that text.
 * CharAt gives 0 beyond the end, which lets them look ahead without a bounds check. Only some of
 * them heed quotes, so a caller has to choose the one that fits.
 */
#include "host/interpreter/text/source_line.h"

namespace host::source {

size_t SkipSpaces(std::string_view text, size_t at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    return at;
}

size_t SkipIdentifierChars(std::string_view text, size_t at)
{
    while (at < text.size() && IsIdentifierChar(text[at]))
        ++at;
    return at;
}

size_t NumberLengthAt(std::string_view text, size_t at)
{
    // A lone "." or "&" is no number; the second character decides. ".5" has length 2 and "&HFF"
    // length 4. Letters and dots that follow directly are counted in.
    const char first = CharAt(text, at);
    const char second = common::ToUpper(CharAt(text, at + 1));
    const bool is_number = common::IsDigit(first) || (first == '.' && common::IsDigit(second)) ||
                           (first == '&' && (second == 'H' || second == 'B' || second == 'O'));
    return is_number ? SkipIdentifierChars(text, at + 1) - at : 0;
}

std::string_view NameAt(std::string_view text, size_t at)
{
    if (!IsNameStart(CharAt(text, at)))
        return {};
    const size_t end = SkipIdentifierChars(text, at);
    // At most one suffix character is taken.
    return text.substr(at, end - at + (IsSuffix(CharAt(text, end)) ? 1 : 0));
}

// Without a name at the front, only blanks are removed, so a loop over this call must move on by
// itself.
std::string_view TakeName(std::string_view& text)
{
    text = common::TrimLeft(text);
    const std::string_view name = NameAt(text, 0);
    text = common::TrimLeft(text.substr(name.size()));
    return name;
}

std::string_view WithoutSuffix(std::string_view name)
{
    return !name.empty() && IsSuffix(name.back()) ? name.substr(0, name.size() - 1) : name;
}

bool StartsWithWord(std::string_view text, std::string_view word)
{
    // A type suffix is no identifier character: the word matches before "$" but not inside a
    // longer name such as REMARK.
    return common::StartsWithIgnoringCase(text, word) && !IsIdentifierChar(CharAt(text, word.size()));
}

bool HasWord(std::string_view text, std::string_view word)
{
    // A hit inside a longer name is passed over and the search goes on one character later: in
    // "I2C2 I2C" the first hit fails on the "2" and the second counts.
    for (size_t at = common::FindIgnoringCase(text, word); at != std::string_view::npos;
         at = common::FindIgnoringCase(text, word, at + 1)) {
        if ((at == 0 || !IsIdentifierChar(text[at - 1])) && !IsIdentifierChar(CharAt(text, at + word.size())))
            return true;
    }
    return false;
}

// With single blanks in the list, an empty word matches nothing, so the result of a failed
// TakeName can be passed in.
bool IsOneOf(std::string_view word, std::string_view list)
{
    for (size_t start = 0; start < list.size();) {
        const size_t end = std::min(list.find(' ', start), list.size());
        if (common::EqualsIgnoringCase(list.substr(start, end - start), word))
            return true;
        start = end + 1;
    }
    return false;
}

// `from` must lie outside quotes, since counting starts there. ForEachStatement keeps to this by
// resuming after a colon that was found outside them.
size_t FindOutsideQuotes(std::string_view text, char wanted, size_t from)
{
    bool in_quotes = false;
    for (size_t at = from; at < text.size(); ++at) {
        if (text[at] == '"')
            in_quotes = !in_quotes;
        else if (text[at] == wanted && !in_quotes)
            return at;
    }
    return std::string_view::npos;
}

std::string_view WithoutComment(std::string_view line)
{
    // Without an apostrophe the position is npos, and substr then returns the whole line.
    return line.substr(0, FindOutsideQuotes(line, '\''));
}

std::string_view FirstQuoted(std::string_view text)
{
    const size_t open = text.find('"');
    if (open == std::string_view::npos)
        return {};
    text.remove_prefix(open + 1);
    return text.substr(0, text.find('"'));
}

// Depth starts at 1 for the bracket at `open`, which is not checked. Brackets in quotes are not
// counted, so for f("a)", g(1)) the result is "a)", g(1) with its quotes.
std::string_view BracketContents(std::string_view text, size_t open)
{
    bool in_quotes = false;
    size_t at = open + 1;
    for (int depth = 1; at < text.size(); ++at) {
        in_quotes ^= text[at] == '"';
        if (!in_quotes && (depth += (text[at] == '(') - (text[at] == ')')) == 0)
            break;
    }
    return text.substr(open + 1, at - open - 1);
}

// a, f(1, 2), "x,y" gives three pieces, because a comma splits only at depth 0 and outside quotes.
std::vector<std::string_view> SplitArguments(std::string_view text)
{
    std::vector<std::string_view> pieces;
    bool in_quotes = false;
    int depth = 0;
    size_t start = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const char ch = text[at];
        if (ch == '"')
            in_quotes = !in_quotes;
        if (in_quotes)
            continue;
        depth += (ch == '(') - (ch == ')');
        if (ch == ',' && depth == 0) {
            pieces.push_back(common::Trim(text.substr(start, at - start)));
            start = at + 1;
        }
    }
    // Added unconditionally, so a trailing comma yields an empty last piece.
    pieces.push_back(common::Trim(text.substr(start)));
    return pieces;
}

} // namespace host::source
