// Symbol references: a stored program holds each name as two or three bytes that index a table of names behind it.
//
//     05 c   07 c         id = value(c), 0 to 62; in the program's table, or the library's
//     04 a b 06 a b       id = 63 + 63 * value(a) + value(b)
//
// Only the statements and functions listed in symbols.cpp see references. All others get their text spelled out.
#pragma once

#include "firmware/interpreter/text.h"

#include <array>
#include <cstdint>
#include <string_view>

#pragma GCC visibility push(hidden)

namespace fw {

inline constexpr std::string_view symchars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";
inline constexpr int kShortSymbolIds = 63;
inline constexpr int kMaxSymbols = 4032;

// The reverse of `symchars`; other bytes give an id that no table has.
inline constexpr std::array<uint16_t, 256> symdigit = [] {
    std::array<uint16_t, 256> digits{};
    digits.fill(0xFFFF);
    for (size_t i = 0; i < symchars.size(); ++i)
        digits[static_cast<uint8_t>(symchars[i])] = static_cast<uint16_t>(i);
    return digits;
}();

constexpr bool IsLibraryReference(uint8_t marker)
{
    return marker & 2;
}

inline int SymbolId(Text reference)
{
    const int first = symdigit[reference[1]];
    return reference[0] & 1 ? first : kShortSymbolIds + kShortSymbolIds * first + symdigit[reference[2]];
}

// The head of the table, as it is stored. Behind it come `count` 16-bit offsets into the name area, then that area:
// each name as a length byte and its characters.
struct SymbolTable {
    char magic[4];       // "SYM1"
    uint32_t own_offset; // from the start of the image
    uint32_t size;       // of the whole table, a multiple of 4
    uint16_t count;
    uint16_t names_offset; // from the start of the table
};
static_assert(sizeof(SymbolTable) == 16);

extern const SymbolTable* SymTabProg; // null when the image has none
extern const SymbolTable* SymTabLib;
extern bool SymPreparing; // a program is being prepared, so a damaged image is discarded
extern Text SymOffLine;   // the line that holds OPTION SYMBOLS OFF

void SymInit();
const SymbolTable* SymFindTable(Text image);
void SymSetProgram(Text image); // either may be null
void SymSetLibrary(Text image);

// The name that a reference stands for; "Program damaged: symbol table" when its table has none.
std::string_view SymSpelling(Text reference);
std::string_view SymNameOfId(const SymbolTable* table, int id); // empty when the table has none
[[noreturn]] void SymDamaged(bool library);

// The name at `p`, be it spelled out or a reference, as it was written and without a suffix; empty when none is there.
inline std::string_view NameAt(Text p)
{
    return IsSymbolReference(*p) ? SymSpelling(p) : TextView(p, SkipName(p));
}

bool SymAny(Text text, int length);

// Copies text with its references spelled out ("?" for an unknown one). Returns the length, or -1 beyond `maximum`.
// Writes no terminator. Where `spelled` is given, it is set where a reference was spelled out.
int SymExpand(uint8_t* destination, Text source, int length, int maximum, bool* spelled = nullptr);

// The text up to its zero byte with its references spelled out: itself, or a copy in temporary memory.
Text SymExpandStatement(Text statement);

// Whether a handler takes references in its arguments.
extern const std::array<bool, 256> symbol_aware_commands;
extern const std::array<bool, 128> symbol_aware_functions;
inline bool SymAwareCommand(int row)
{
    return symbol_aware_commands[row];
}
inline bool SymAwareFunction(uint8_t token)
{
    return symbol_aware_functions[token & 0x7F];
}

// Whether the name at `name`, with its suffix if it has one, occurs as a whole word in `text`.
bool SymFindName(Text text, Text name);

// OPTION SYMBOLS OFF counts only before anything but comments and LIBRARY LOAD. Gives its line, or null.
Text SymFindOff(Text image);
bool SymIsOffStatement(Text statement);

} // namespace fw

#pragma GCC visibility pop
