// Positions in tokenised text, and the classes of its bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace fw {

// A position in tokenised text: a statement, an argument, a program line. A zero byte ends the statement.
using Text = const uint8_t*;

// Reads as an empty argument, and also as the end of a line and of a program.
inline constexpr uint8_t kEmptyText[4] = {};

inline constexpr uint8_t kCommentMark = '\'';
inline constexpr uint8_t kStaticSeparator = 0x1E; // joins a SUB's name to that of its STATIC variable
inline constexpr int kMaxNameLength = 31;

// Plain characters where tokenised text is expected: findvar(AsText("KX.ANSWER!"), 0).
inline Text AsText(const char* characters)
{
    return reinterpret_cast<Text>(characters);
}
inline const char* AsChars(const uint8_t* text)
{
    return reinterpret_cast<const char*>(text);
}
inline std::string_view TextView(Text text)
{
    return AsChars(text);
}
inline std::string_view TextView(Text begin, Text end)
{
    return {AsChars(begin), static_cast<size_t>(end - begin)};
}

namespace character_class {

enum : uint8_t { kNameStart = 1, kNameChar = 2, kNameEnd = 4, kSuffix = 8 };

inline constexpr std::array<uint8_t, 256> kTable = [] {
    std::array<uint8_t, 256> table{};
    for (int c = 'A'; c <= 'Z'; ++c)
        table[c] = table[c + ('a' - 'A')] = kNameStart | kNameChar | kNameEnd;
    for (int c = '0'; c <= '9'; ++c)
        table[c] = kNameChar | kNameEnd;
    table['_'] = kNameStart | kNameChar | kNameEnd;
    table['.'] = kNameChar | kNameEnd;
    table[kStaticSeparator] = kNameChar;
    table['$'] = table['%'] = table['!'] = kNameEnd | kSuffix;
    return table;
}();

} // namespace character_class

// Letters and '_'.
constexpr bool IsNameStart(uint8_t c)
{
    return character_class::kTable[c] & character_class::kNameStart;
}
// Letters, digits, '_', '.' and the STATIC separator.
constexpr bool IsNameChar(uint8_t c)
{
    return character_class::kTable[c] & character_class::kNameChar;
}
// Letters, digits, '_', '.' and the type suffixes.
constexpr bool IsNameEnd(uint8_t c)
{
    return character_class::kTable[c] & character_class::kNameEnd;
}
constexpr bool IsTypeSuffix(uint8_t c)
{
    return character_class::kTable[c] & character_class::kSuffix;
}
constexpr bool IsToken(uint8_t c)
{
    return c & 0x80;
}

// Stored programs hold each name as a symbol reference: a marker from 4 to 7 and one or two id characters
// (symbols.h).
constexpr bool IsSymbolReference(uint8_t c)
{
    return (c & 0xFC) == 4;
}
constexpr int SymbolReferenceSize(uint8_t marker)
{
    return 3 - (marker & 1);
}

// Whether a name begins with this byte, spelled out or as a reference.
constexpr bool StartsName(uint8_t c)
{
    return IsNameStart(c) || IsSymbolReference(c);
}

// The position behind the name at `p`, before any type suffix.
inline Text SkipName(Text p)
{
    if (IsSymbolReference(*p))
        return p + SymbolReferenceSize(*p);
    while (IsNameChar(*p))
        ++p;
    return p;
}

template <typename Byte>
constexpr Byte* SkipSpaces(Byte* p)
{
    while (*p == ' ')
        ++p;
    return p;
}

// Whether nothing more of the statement stands at `p`: its end, or a comment.
inline bool AtStatementEnd(Text p)
{
    return *p == 0 || *p == kCommentMark;
}

// The zero byte that ends the statement in which `p` lies.
inline Text StatementEnd(Text p)
{
    return p + __builtin_strlen(AsChars(p));
}

// The position behind the string literal that opens at `p`; the statement's end when the closing quote is missing.
inline Text SkipStringLiteral(Text p)
{
    do
        ++p;
    while (*p != '"' && *p != 0);
    return *p ? p + 1 : p;
}

} // namespace fw
