/*
 * Finds words, separators and brackets in program text and takes names and variable keys apart,
 * without evaluating anything. The searches go through one scanner that hides quoted text from
 * their tests, and they return a position in the text they were given, or kNotFound. Bracket depth
 * lives in the test itself, which therefore has to see the characters in order. Views that are
 * returned point into the caller's text, which must outlive them.
 */
#include "host/interpreter/core/syntax.h"

#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/devices/models/board.h"

namespace host {
namespace {

// The first position from `start` on that lies outside double quotes and that `matches` accepts.
template <class Predicate>
size_t FindUnquoted(std::u16string_view text, size_t start, Predicate matches)
{
    // `start` must lie outside a string. A doubled quote flips this twice and changes nothing; an
    // unclosed one hides the rest of the text.
    bool quoted = false;
    for (size_t at = start; at < text.size(); ++at) {
        if (text[at] == '"')
            quoted = !quoted;
        else if (!quoted && matches(at))
            return at;
    }
    return kNotFound;
}

int BracketStep(char16_t c)
{
    return (c == '(') - (c == ')');
}

} // namespace

std::u16string_view TrimSpaces(std::u16string_view text)
{
    while (text.starts_with(u' '))
        text.remove_prefix(1);
    while (text.ends_with(u' '))
        text.remove_suffix(1);
    return text;
}

std::string ToUpperName(std::u16string_view text)
{
    std::string name(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        // Beyond ASCII a character may take several bytes, so the whole text is converted again
        // instead of continuing byte for byte.
        if (text[i] > 0x7F)
            return common::UpperCase(common::ToUtf8(text));
        name[i] = static_cast<char>(common::ToUpper(text[i]));
    }
    return name;
}

size_t NameLength(std::u16string_view text)
{
    if (text.empty() || !IsNameStartChar(text.front()))
        return 0;
    const size_t length = std::ranges::find_if_not(text, IsNameChar) - text.begin();
    // One type suffix belongs to the name: "a$=b$" gives 2.
    return length < text.size() && IsTypeSuffix(text[length]) ? length + 1 : length;
}

bool StartsWithWord(std::u16string_view text, std::string_view word)
{
    if (text.size() < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (common::ToUpper(text[i]) != common::ToUpper(word[i]))
            return false;
    }
    // The word must end here, so "TOTAL" does not start with TO.
    return text.size() == word.size() || !IsNameChar(text[word.size()]);
}

size_t SkipWhiteFrom(std::u16string_view text, size_t start)
{
    while (start < text.size() && common::IsSpace(text[start]))
        ++start;
    return start;
}

size_t FindWordOutsideQuotes(std::u16string_view text, std::string_view word)
{
    return FindUnquoted(text, 0, [&](size_t at) {
        // Looks at the character before as well, so TO is not found in "AUTO".
        return (at == 0 || !IsNameChar(text[at - 1])) && StartsWithWord(text.substr(at), word);
    });
}

size_t FindStatementSeparator(std::u16string_view text)
{
    return FindUnquoted(text, 0, [&](size_t at) { return text[at] == ':'; });
}

// `open` must be the position of the opening bracket; on another character the depth is 0 at once.
// "(a(1))+2" from 0 gives 5.
size_t FindClosingBracket(std::u16string_view text, size_t open)
{
    int depth = 0;
    return FindUnquoted(text, open, [&](size_t at) {
        depth += BracketStep(text[at]);
        return depth == 0;
    });
}

bool IsWholeParenthesised(std::u16string_view text)
{
    // "(a)+(b)" has brackets at both ends, but the first closes at 2, so it is not whole.
    return text.starts_with(u'(') && FindClosingBracket(text, 0) == text.size() - 1;
}

bool IsSingleLineIf(std::u16string_view text)
{
    constexpr std::string_view kThen = "THEN";
    text = TrimSpaces(text);
    if (!StartsWithWord(text, "IF"))
        return false;
    const size_t then = FindWordOutsideQuotes(text, kThen);
    // Something must follow THEN. The text was trimmed, so trailing spaces do not count.
    return then != kNotFound && then + kThen.size() < text.size();
}

std::vector<std::u16string> SplitTopLevelArgs(std::u16string_view text)
{
    std::vector<std::u16string> pieces;
    while (true) {
        // Commas inside brackets do not split: "f(1,2), 3" gives "f(1,2)" and "3". Empty text
        // gives one empty piece.
        int depth = 0;
        const size_t comma = FindUnquoted(text, 0, [&](size_t at) {
            depth += BracketStep(text[at]);
            return depth == 0 && text[at] == ',';
        });
        pieces.emplace_back(TrimSpaces(text.substr(0, comma)));
        if (comma == kNotFound)
            return pieces;
        text.remove_prefix(comma + 1);
    }
}

std::string_view StripTypeSuffix(std::string_view name)
{
    if (!name.empty() && IsTypeSuffix(name.back()))
        name.remove_suffix(1);
    return name;
}

std::string_view BaseVariableName(std::string_view key)
{
    return StripTypeSuffix(key.substr(0, key.find_first_of("({")));
}

std::string_view NameBeforeParen(std::string_view key)
{
    return key.substr(0, key.find('('));
}

std::string_view StripMemberSuffix(std::string_view key)
{
    return key.substr(0, key.find_first_of(".{("));
}

bool IsReservedWord(std::string_view key)
{
    static constexpr std::string_view kWithSuffix[] = {"INKEY$", "CWD$", "DATE$", "TIME$"};
    static constexpr std::string_view kWithAnySuffix[] = {"NOT",  "INV", "MOD", "AND",   "OR",    "XOR",  "PI",
                                                          "POS",  "RND", "FOR", "ELSE",  "GOSUB", "GOTO", "STEP",
                                                          "THEN", "TO",  "AS",  "UNTIL", "WHILE", "TIMER"};
    const std::string name = common::UpperCase(key.substr(0, key.find_first_of("({")));
    const std::string_view base = StripTypeSuffix(name);
    // The first list needs its suffix, so DATE alone is free; the second is reserved with a suffix
    // or without.
    return std::ranges::count(kWithSuffix, name) > 0 || std::ranges::count(kWithAnySuffix, base) > 0 ||
           (g_Board.video && base == "GETSCANLINE");
}

bool IsTextAlignSpec(std::string_view letters)
{
    size_t accepted = 0;
    // At most one letter from each group, in this order: "CT" passes, "TC" leaves its C unread and
    // fails.
    for (const std::string_view group : {"LCR", "TMB", "NVIUD"}) {
        if (accepted < letters.size() && group.find(common::ToUpper(letters[accepted])) != kNotFound)
            ++accepted;
    }
    return accepted > 0 && accepted == letters.size();
}

} // namespace host
