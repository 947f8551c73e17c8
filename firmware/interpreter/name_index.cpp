/*
 * Names and line numbers share one open-addressed table: a search starts at the low bits of the
 * hash and steps forward to a match or an empty entry. Adding uses the same probe, so the entry
 * where a failed search ends is the one filled. The table never grows, so it must be allocated for
 * its full number of entries first.
 */
#include "firmware/interpreter/name_index.h"

#include "common/text/ascii.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/program/preparation.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/sim/runtime/memory.h"

#include <algorithm>
#include <bit>

namespace fw {

namespace {

constexpr uint32_t kFnvBasis = 0x811C9DC5;
constexpr uint32_t kFnvPrime = 16777619;
constexpr unsigned kSmallestTable = 16;

// Serves while no program is prepared. Never written.
constinit NameIndexEntry empty_table[1] = {};

constinit NameIndexEntry* NameIndex = empty_table; // null after it could not be allocated
// Zero with the shared empty table and after a failed allocation; adding then writes nothing.
constinit uint32_t NameMask = 0;

constexpr uint32_t HashByte(uint32_t hash, uint8_t byte)
{
    return (hash ^ byte) * kFnvPrime;
}

std::string_view NameOfSlot(const NameIndexEntry& entry)
{
    if (entry.kind == NameKind::Label)
        return LabelOf(entry.Position());
    const Text definition = subfun[entry.value];
    return definition ? NameAt(SkipSpaces(definition + kCommandTokenSize)) : std::string_view();
}

// The entry that `matches`, or the empty one at which the search ends. The table is never more than half full.
template <typename Matches>
NameIndexEntry& Probe(uint32_t hash, Matches matches)
{
    if (!NameIndex)
        error("Not enough memory for the index of names");
    uint32_t index = hash & NameMask;
    while (NameIndex[index].kind != NameKind::Empty && !matches(NameIndex[index]))
        index = (index + 1) & NameMask;
    return NameIndex[index];
}

// Entries of other kinds are stepped over, so a label and a routine of one name can lie on the
// same chain. The stored fields are compared first, which spares most reads of the program text.
NameIndexEntry& ProbeName(std::string_view name, uint32_t hash, int kinds)
{
    return Probe(hash, [&](const NameIndexEntry& entry) {
        return (KindBit(entry.kind) & kinds) && entry.hash == hash >> 16 && entry.length == name.size() &&
               common::EqualsIgnoringCase(NameOfSlot(entry), name);
    });
}

NameIndexEntry& ProbeLine(int number)
{
    return Probe(HashByte(HashByte(kFnvBasis, number & 0xFF), number >> 8), [number](const NameIndexEntry& entry) {
        return entry.kind == NameKind::LineNumber && entry.hash == number;
    });
}

const NameIndexEntry* Add(std::string_view name, NameKind kind, int clashing_kinds, uint32_t value)
{
    // A refused name also gives null, so null does not prove that an entry was made.
    if (name.empty() || name.size() > kMaxNameLength || NameMask == 0)
        return nullptr;
    const uint32_t hash = NameHash(name);
    NameIndexEntry& entry = ProbeName(name, hash, clashing_kinds);
    if (entry.kind != NameKind::Empty)
        return &entry;
    entry = {static_cast<uint16_t>(hash >> 16), static_cast<uint8_t>(name.size()), kind, value};
    return nullptr;
}

} // namespace

uint32_t NameHash(std::string_view name)
{
    uint32_t hash = kFnvBasis;
    for (const char c : name)
        hash = HashByte(hash, common::ToUpper(c));
    return hash;
}

bool NameIndexAllocate(int entries)
{
    NameIndexFree();
    // A power of two lets the mask replace a modulo: 20 entries give 40, then 64, and a mask of
    // 63. Probing needs the new block to read as zeros, as kind zero is Empty.
    const uint32_t size = std::bit_ceil(std::max<unsigned>(kSmallestTable, 2 * entries));
    NameIndex = static_cast<NameIndexEntry*>(GetMemoryNull(size * sizeof(NameIndexEntry)));
    NameMask = NameIndex ? size - 1 : 0;
    return NameIndex != nullptr;
}

void NameIndexFree()
{
    FreeMemory(NameIndex);
    NameIndexForget();
}

void NameIndexForget()
{
    NameIndex = empty_table;
    NameMask = 0;
}

const NameIndexEntry* NameAdd(std::string_view name, NameKind kind, int routine)
{
    return Add(name, kind, kRoutineKinds, routine);
}

const NameIndexEntry* LabelAdd(std::string_view name, Text line)
{
    return Add(name, NameKind::Label, KindBit(NameKind::Label), AddressOf(line));
}

const NameIndexEntry* NameFind(std::string_view name, int kinds)
{
    const NameIndexEntry& entry = ProbeName(name, NameHash(name), kinds);
    return entry.kind == NameKind::Empty ? nullptr : &entry;
}

void LineAdd(int number, Text position, bool library)
{
    if (NameMask == 0)
        return;
    // Repeats from the same side keep the first position. Once the other side adds the number, its
    // value becomes zero and stays so.
    NameIndexEntry& entry = ProbeLine(number);
    if (entry.kind == NameKind::Empty)
        entry = {static_cast<uint16_t>(number), library, NameKind::LineNumber, AddressOf(position)};
    else if (entry.length != library)
        entry.value = 0;
}

Text LineFind(int number)
{
    // An empty entry holds zero, so an absent number gives null without a test of its kind.
    return NameMask == 0 ? nullptr : ProbeLine(number).Position();
}

} // namespace fw
