// Character classes, case and trimming for ASCII only. Unlike <cctype> they ignore the locale, take any
// character type, and allocate nothing.
#pragma once

#include <algorithm>
#include <string_view>

namespace common {

// The control characters that the consoles and terminals of both engines give a meaning.
inline constexpr char kCtrlC = 3;   // breaks a program
inline constexpr char kCtrlZ = 26;  // ends a text, as AUTOSAVE and the transfer padding take it
inline constexpr char kEscape = 27; // starts an escape sequence
inline constexpr char kDelete = 127;

template <class Char>
constexpr bool IsDigit(Char c)
{
    return c >= '0' && c <= '9';
}

template <class Char>
constexpr bool IsUpper(Char c)
{
    return c >= 'A' && c <= 'Z';
}

template <class Char>
constexpr bool IsLower(Char c)
{
    return c >= 'a' && c <= 'z';
}

template <class Char>
constexpr bool IsLetter(Char c)
{
    return IsUpper(c) || IsLower(c);
}

template <class Char>
constexpr bool IsLetterOrDigit(Char c)
{
    return IsLetter(c) || IsDigit(c);
}

// A space, a tab or a line end.
template <class Char>
constexpr bool IsSpace(Char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

template <class Char>
constexpr Char ToUpper(Char c)
{
    return IsLower(c) ? static_cast<Char>(c - 'a' + 'A') : c;
}

template <class Char>
constexpr Char ToLower(Char c)
{
    return IsUpper(c) ? static_cast<Char>(c - 'A' + 'a') : c;
}

// 0 to 15, or -1 for a character that is no hexadecimal digit.
template <class Char>
constexpr int HexDigitValue(Char c)
{
    if (IsDigit(c))
        return c - '0';
    const Char upper = ToUpper(c);
    return upper >= 'A' && upper <= 'F' ? upper - 'A' + 10 : -1;
}

constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return ToUpper(x) == ToUpper(y); });
}

constexpr bool LessIgnoringCase(std::string_view a, std::string_view b)
{
    return std::ranges::lexicographical_compare(
        a, b, [](unsigned char x, unsigned char y) { return ToLower(x) < ToLower(y); });
}

constexpr bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    return EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

constexpr bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && EqualsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

// The position of the first match, or npos.
constexpr size_t FindIgnoringCase(std::string_view text, std::string_view wanted, size_t from = 0)
{
    for (size_t at = from; at + wanted.size() <= text.size(); ++at) {
        if (EqualsIgnoringCase(text.substr(at, wanted.size()), wanted))
            return at;
    }
    return std::string_view::npos;
}

constexpr bool ContainsIgnoringCase(std::string_view text, std::string_view wanted)
{
    return FindIgnoringCase(text, wanted) != std::string_view::npos;
}

constexpr std::string_view TrimLeft(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    return text;
}

constexpr std::string_view TrimRight(std::string_view text)
{
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

constexpr std::string_view Trim(std::string_view text)
{
    return TrimRight(TrimLeft(text));
}

} // namespace common
