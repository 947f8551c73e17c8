// The dialect's character classes, and searches in program text that honour its quotes and brackets.
// These work on the text given, not on the current statement. Positions count from 0.
#pragma once

#include "common/text/ascii.h"

#include <string>
#include <string_view>
#include <vector>

namespace host {

inline constexpr size_t kNotFound = std::u16string_view::npos;

constexpr bool IsBlank(char16_t c)
{
    return c == ' ' || c == '\t';
}

constexpr bool IsDigitChar(char16_t c)
{
    return common::IsDigit(c);
}

constexpr bool IsNameStartChar(char16_t c)
{
    return common::IsLetter(c) || c == '_';
}

constexpr bool IsNameChar(char16_t c)
{
    return IsNameStartChar(c) || IsDigitChar(c) || c == '.';
}

constexpr bool IsTypeSuffix(char16_t c)
{
    return c == '%' || c == '!' || c == '$';
}

// Only spaces go; tabs stay.
std::u16string_view TrimSpaces(std::u16string_view text);

// The text as UTF-8 with its ASCII letters in upper case: the form of every name, label and keyword.
std::string ToUpperName(std::u16string_view text);

// The length of the name, with its type suffix, that the text starts with; 0 when there is none.
size_t NameLength(std::u16string_view text);

// Whether the text starts with the word, in any letter case and followed by no name character.
bool StartsWithWord(std::u16string_view text, std::string_view word);

// The first position at or after `start` that holds no space, tab or line end.
size_t SkipWhiteFrom(std::u16string_view text, size_t start);

// The position of the whole word, in any letter case, or kNotFound.
size_t FindWordOutsideQuotes(std::u16string_view text, std::string_view word);

// The position of the first colon outside quotes, or kNotFound.
size_t FindStatementSeparator(std::u16string_view text);

// The position of the ")" that closes the "(" at `open`, or kNotFound.
size_t FindClosingBracket(std::u16string_view text, size_t open);

// Whether the whole text is one pair of brackets with their contents.
bool IsWholeParenthesised(std::u16string_view text);

// Whether the statement is an IF with something after its THEN.
bool IsSingleLineIf(std::u16string_view text);

// The trimmed pieces between the commas that are outside quotes and brackets. There is always at least one.
std::vector<std::u16string> SplitTopLevelArgs(std::u16string_view text);

// ---- Names and variable keys: "N%", "A()" for an array, "A(2,3)" for an element, "P{}" for a structure

std::string_view StripTypeSuffix(std::string_view name);

// "A" of "A%(3)" and of "A{}".
std::string_view BaseVariableName(std::string_view key);

// "A%" of "A%(3)".
std::string_view NameBeforeParen(std::string_view key);

// "P" of "P.X", "P{}" and "P(3)".
std::string_view StripMemberSuffix(std::string_view key);

// A keyword or a built-in function without arguments, which no variable may be named after.
bool IsReservedWord(std::string_view key);

// Whether the letters are an alignment of TEXT: at most one of L C R, one of T M B and one of N V I U D, in that order.
bool IsTextAlignSpec(std::string_view letters);

} // namespace host
