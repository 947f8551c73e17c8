/*
 * Gathers a program's names into one work block on the first pass, ranks them by use, and answers
 * with short references on the second. SymBegin finds a block, SymName hashes each name into one
 * of its buckets, SymRank gives out the ids, and SymTableWrite stores the names in id order. They
 * share `names` and SymMode, which decides whether SymName counts, answers or does nothing. The
 * calls must come in that order, and SymEnd gives back an owned block.
 */
#include "firmware/interpreter/symbol_writer.h"

#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/name_index.h"
#include "firmware/interpreter/symbols.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace fw {

constinit SymbolMode SymMode = SymbolMode::Off;
constinit bool SymRawBlock = false;
constinit bool SymLibSave = false;

namespace {

constexpr int kLargestWorkBlock = 32768;
constexpr int kSmallestOwnBlock = 8192;
constexpr int kSmallestBorrowedBlock = 4096;
constexpr int kBuckets = 256;
constexpr uint16_t kNoId = 0xFFFF;

struct Entry {
    uint16_t next; // in its bucket; entries are numbered from 1
    uint16_t uses;
    uint16_t id;
    uint16_t name; // its place in the work block
};

// The work block holds the buckets, then entries growing up, while their names grow down from its end.
struct Collection {
    const char* source;
    uint8_t* block;
    int size;
    bool owned;
    bool overflowed;
    int entries;
    int names_start;
    uint16_t ranked[kShortSymbolIds]; // the entries with the short ids
    int ranked_count;

    uint16_t* Buckets() const { return reinterpret_cast<uint16_t*>(block); }
    Entry& At(int number) const { return reinterpret_cast<Entry*>(Buckets() + kBuckets)[number - 1]; }
    std::string_view NameOf(const Entry& entry) const { return StringView(block + entry.name); }
    int NameBytes() const { return size - names_start; }
};

constinit Collection names = {};

// Wipes earlier counts but keeps the source, so a pass over the same text can start again. Zeroed
// buckets are empty chains, as entry numbers begin at 1.
void StartCounting(std::span<uint8_t> block, bool owned)
{
    const int size = static_cast<int>(block.size());
    names = {.source = names.source, .block = block.data(), .size = size, .owned = owned, .names_start = size};
    std::fill_n(names.Buckets(), kBuckets, 0);
    SymMode = SymbolMode::Counting;
    SymRawBlock = false;
}

std::span<uint8_t> SpaceBehindSource()
{
    const uintptr_t text_end = reinterpret_cast<uintptr_t>(names.source) + std::strlen(names.source);
    const uintptr_t block_end = reinterpret_cast<uintptr_t>(names.source) + MemRemaining(names.source);
    // Rounds to a multiple of 4 that is at least 4 bytes past the text's closing zero, so that
    // zero survives: an end at 0x1001 gives 0x1008.
    const uintptr_t start = (text_end + 7) & ~uintptr_t{3};
    const size_t size = start < block_end ? std::min<size_t>(block_end - start, kLargestWorkBlock) : 0;
    return {reinterpret_cast<uint8_t*>(start), size};
}

void AddEntry(uint16_t& bucket, std::string_view name)
{
    // The address of entry `entries + 2` is the end of the one about to be added. In an empty
    // block that is 512 + 8 = 520, and the name with its length byte must not start below it.
    const int entries_end = reinterpret_cast<uint8_t*>(&names.At(names.entries + 2)) - names.block;
    const int start = names.names_start - static_cast<int>(name.size()) - 1;
    if (names.entries == kMaxSymbols || start < entries_end) {
        names.overflowed = true;
        return;
    }
    StoreString(names.block + start, name);
    names.names_start = start;
    names.At(++names.entries) = {bucket, 1, kNoId, static_cast<uint16_t>(start)};
    bucket = static_cast<uint16_t>(names.entries);
}

std::string_view ReferenceTo(int id)
{
    // Overwritten by the next call, so a view must be used before another name is looked up. In
    // the program's table, id 5 gives 05 '5', and id 100 gives 04 '0' 'b', since 100 = 63 + 63 * 0
    // + 37.
    static constinit char bytes[3] = {};
    const bool is_short = id < kShortSymbolIds;
    bytes[0] = static_cast<char>(4 | SymLibSave << 1 | is_short);
    bytes[1] = symchars[is_short ? id : id / kShortSymbolIds - 1];
    bytes[2] = symchars[id % kShortSymbolIds];
    return {bytes, static_cast<size_t>(SymbolReferenceSize(bytes[0]))};
}

// Among names used equally often, the one that appeared first ranks higher.
void RankEntry(int number)
{
    // Insertion into a list of at most 63: entries with 3, 5 and 5 uses end up in the order
    // second, third, first. Once the list is full, the shift drops its last place.
    int place = names.ranked_count;
    while (place > 0 && names.At(names.ranked[place - 1]).uses < names.At(number).uses)
        --place;
    if (place == kShortSymbolIds)
        return;
    names.ranked_count = std::min(names.ranked_count + 1, kShortSymbolIds);
    std::shift_right(names.ranked + place, names.ranked + names.ranked_count, 1);
    names.ranked[place] = static_cast<uint16_t>(number);
}

template <typename Visit>
void ForEachNameInIdOrder(Visit visit)
{
    for (int id = 0; id < names.ranked_count; ++id)
        visit(names.NameOf(names.At(names.ranked[id])));
    // The remaining ids were given in entry order, so this walk meets them rising without a sort.
    for (int number = 1; number <= names.entries; ++number) {
        if (names.At(number).id >= names.ranked_count)
            visit(names.NameOf(names.At(number)));
    }
}

} // namespace

bool SymBegin(const char* source)
{
    names = {.source = source};
    SymEnd();
    for (int size = kLargestWorkBlock; size >= kSmallestOwnBlock && g_StrTmpIndex < kMaxTempBlocks; size /= 2) {
        if (void* const block = GetMemoryNull(size)) {
            StartCounting({static_cast<uint8_t*>(MakeTempMemory(block)), static_cast<size_t>(size)}, true);
            return true;
        }
    }
    const std::span<uint8_t> borrowed = SpaceBehindSource();
    if (borrowed.size() < kSmallestBorrowedBlock)
        return false;
    StartCounting(borrowed, false);
    return true;
}

std::string_view SymName(std::string_view name)
{
    if (SymMode == SymbolMode::Off || names.overflowed)
        return {};
    uint16_t& bucket = names.Buckets()[NameHash(name) % kBuckets];
    for (int number = bucket; number != 0; number = names.At(number).next) {
        Entry& entry = names.At(number);
        // Compared with case, so Count and COUNT get separate entries and each keeps its own
        // spelling.
        if (names.NameOf(entry) != name)
            continue;
        if (SymMode == SymbolMode::Writing)
            return ReferenceTo(entry.id);
        entry.uses += entry.uses != UINT16_MAX;
        return {};
    }
    if (SymMode == SymbolMode::Counting)
        AddEntry(bucket, name);
    return {};
}

bool SymRetry()
{
    // A borrowed block is not traded for another, so a retry succeeds at most once per SymBegin
    // and the caller's loop ends.
    if (!names.overflowed || !names.owned)
        return false;
    const std::span<uint8_t> borrowed = SpaceBehindSource();
    if (static_cast<int>(borrowed.size()) <= names.size)
        return false;
    ClearSpecificTempMemory(names.block);
    StartCounting(borrowed, false);
    return true;
}

void SymRank()
{
    SymRawBlock = false;
    // After an overflow some names would have no id, so the mode goes off and SymName gives
    // nothing on the second pass.
    if (names.overflowed || names.entries == 0) {
        SymMode = SymbolMode::Off;
        return;
    }
    for (int number = 1; number <= names.entries; ++number)
        RankEntry(number);
    uint16_t id = 0;
    for (; id < names.ranked_count; ++id)
        names.At(names.ranked[id]).id = id;
    for (int number = 1; number <= names.entries; ++number) {
        if (names.At(number).id == kNoId)
            names.At(number).id = id++;
    }
    SymMode = SymbolMode::Writing;
}

int SymTableSize()
{
    if (SymMode != SymbolMode::Writing)
        return 0;
    // Names of 5, 1 and 3 characters take 6 + 2 + 4 bytes, so the sum is 16 + 6 + 12 = 34, rounded
    // up to 36.
    return (sizeof(SymbolTable) + 2 * names.entries + names.NameBytes() + 3) & ~3;
}

void SymTableWrite(void (*put)(uint8_t byte), uint32_t offset_in_image)
{
    const int size = SymTableSize();
    if (size == 0)
        return;
    int written = 0;
    const auto write = [&](const void* data, size_t count) {
        std::for_each_n(static_cast<const uint8_t*>(data), count, put);
        written += count;
    };

    const SymbolTable header = {{'S', 'Y', 'M', '1'},
                                offset_in_image,
                                static_cast<uint32_t>(size),
                                static_cast<uint16_t>(names.entries),
                                static_cast<uint16_t>(sizeof(SymbolTable) + 2 * names.entries)};
    write(&header, sizeof header);
    uint16_t offset = 0;
    ForEachNameInIdOrder([&](std::string_view name) {
        write(&offset, sizeof offset);
        offset += name.size() + 1;
    });
    // The stored length byte lies just before the characters, so it is written along with them;
    // the offsets above count it too.
    ForEachNameInIdOrder([&](std::string_view name) { write(name.data() - 1, name.size() + 1); });
    for (; written < size; ++written)
        put(0);
}

void SymEnd()
{
    if (names.owned)
        ClearSpecificTempMemory(names.block);
    names = {.source = names.source};
    SymMode = SymbolMode::Off;
    SymRawBlock = SymLibSave = false;
}

} // namespace fw
