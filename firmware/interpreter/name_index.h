// The index of a prepared program's SUBs, FUNCTIONs, labels and line numbers: a hash table on the heap. It stores no
// names, but reads them back from the definitions. The preparation of a program fills it.
#pragma once

#include "firmware/interpreter/text.h"

#include <cstdint>
#include <string_view>

namespace fw {

enum class NameKind : uint8_t { Empty, Sub, Function, Label, LineNumber }; // a CSUB is a Sub

constexpr int KindBit(NameKind kind)
{
    return 1 << static_cast<int>(kind);
}
inline constexpr int kRoutineKinds = KindBit(NameKind::Sub) | KindBit(NameKind::Function);

struct NameIndexEntry {
    uint16_t hash;  // the top half of the name's hash, or the line number
    uint8_t length; // of the name; for a line number, 1 in the library
    NameKind kind;
    uint32_t value; // a routine's place in `subfun`, or an address in the program

    Text Position() const { return reinterpret_cast<Text>(static_cast<uintptr_t>(value)); }
};
static_assert(sizeof(NameIndexEntry) == 8);

// FNV-1a over the name in upper case.
uint32_t NameHash(std::string_view name);

// Replaces the table with an empty one for that many entries; false, leaving none, for lack of memory.
bool NameIndexAllocate(int entries);
void NameIndexFree();
void NameIndexForget(); // the heap has been wiped

// Enter a name of 1 to 31 characters, in any case. They return the entry that already holds it, or null once it is
// added. Labels and routines do not clash with each other. `subfun` must already hold the routine's definition.
const NameIndexEntry* NameAdd(std::string_view name, NameKind kind, int routine);
const NameIndexEntry* LabelAdd(std::string_view name, Text line);

// The entry with this name, in any case, and one of these KindBits; else null.
const NameIndexEntry* NameFind(std::string_view name, int kinds);

// A number that both the program and the library use is entered without a position, since the answer then depends on
// who asks. LineFind gives null for it, as for one that was never added.
void LineAdd(int number, Text position, bool library);
Text LineFind(int number);

} // namespace fw
