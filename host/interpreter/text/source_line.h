// Reading a line of BASIC source as text, for the editor, the checker and the other tools that never run it.
// All text here is UTF-8.
#pragma once

#include "common/text/ascii.h"

#include <string>
#include <string_view>
#include <vector>

namespace host::source {

constexpr bool IsNameStart(char ch)
{
    return common::IsLetter(ch) || ch == '_';
}

constexpr bool IsIdentifierChar(char ch)
{
    return IsNameStart(ch) || common::IsDigit(ch) || ch == '.';
}

constexpr bool IsSuffix(char ch)
{
    return ch == '$' || ch == '%' || ch == '!';
}

// 0 beyond the end.
constexpr char CharAt(std::string_view text, size_t at)
{
    return at < text.size() ? text[at] : '\0';
}

// Each returns the position after what it skips.
size_t SkipSpaces(std::string_view text, size_t at);
size_t SkipIdentifierChars(std::string_view text, size_t at);

// The length of the number (decimal, &H, &B or &O) that starts here, or 0.
size_t NumberLengthAt(std::string_view text, size_t at);

// The name that starts here, with its type suffix, or nothing.
std::string_view NameAt(std::string_view text, size_t at);

// Removes blanks and a name from the front of the text, and the blanks that follow it. Returns the name.
std::string_view TakeName(std::string_view& text);

std::string_view WithoutSuffix(std::string_view name);

// Whether the text begins with the word, in any letter case, and no identifier character follows.
bool StartsWithWord(std::string_view text, std::string_view word);

// Whether the text holds the word, in any letter case, with no identifier character on either side.
bool HasWord(std::string_view text, std::string_view word);

// Whether the word is one of the blank-separated words of the list, in any letter case.
bool IsOneOf(std::string_view word, std::string_view list);

// The position of the first such character outside double quotes, or npos.
size_t FindOutsideQuotes(std::string_view text, char wanted, size_t from = 0);

// The line up to its apostrophe comment.
std::string_view WithoutComment(std::string_view line);

// The text between the first double quote and the next one or the end. Empty without a quote.
std::string_view FirstQuoted(std::string_view text);

// What stands between the "(" at `open` and its ")", or the end of the text if that is missing.
std::string_view BracketContents(std::string_view text, size_t open);

// The trimmed pieces between the commas that lie outside quotes and brackets. An empty text has one piece.
std::vector<std::string_view> SplitArguments(std::string_view text);

// Calls visit(statement) with each trimmed, non-empty statement of the line, up to its comment or REM.
template <class Visit>
void ForEachStatement(std::string_view line, Visit visit)
{
    line = WithoutComment(line);
    for (size_t start = 0; start < line.size();) {
        const size_t end = std::min(FindOutsideQuotes(line, ':', start), line.size());
        const std::string_view statement = common::Trim(line.substr(start, end - start));
        if (StartsWithWord(statement, "REM"))
            return;
        if (!statement.empty())
            visit(statement);
        start = end + 1;
    }
}

// Calls visit(line, index) with each line, counted from 0, without its end (LF, CR LF or CR).
// As in the editor, a closing line end is followed by one more, empty line.
template <class Visit>
void ForEachLine(std::string_view text, Visit visit)
{
    size_t start = 0;
    int index = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\n' && text[at] != '\r')
            continue;
        visit(text.substr(start, at - start), index++);
        if (text[at] == '\r' && CharAt(text, at + 1) == '\n')
            ++at;
        start = at + 1;
    }
    visit(text.substr(start), index);
}

} // namespace host::source
