/*
 * Hands out whole pages of the main heap and of PSRAM and takes them back. A map with two bits a
 * page marks the pages in use and the last page of each block, so an address is enough to free a
 * block or find its size. Long-lived blocks are sought from the top down and scratch blocks from
 * the bottom up. Temporary blocks are also listed with the call level that took them, and
 * ClearTempMemory frees those of the running level and deeper. Interrupt work may free pages
 * meanwhile, so each map change is one instruction and searches watch a count of frees.
 */
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/heap_layout.h"

#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/symbol_binding.h"
#include "firmware/interpreter/variables.h"
#include "firmware/interpreter/variable_store.h"
#include "firmware/interpreter/program/flash_map.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>

namespace fw {

alignas(kPageSize) constinit uint8_t AllMemory[kEdition.heap_size + kPageSize] = {};
constinit uint32_t heap_memory_size = kEdition.heap_size;
constinit uint32_t heap_map[std::size(heap_map)] = {};
constinit uint32_t psmap[std::size(psmap)] = {};

// A stack with its levels in the array below; entries from g_StrTmpIndex up are unused.
constinit void* g_StrTmp[kMaxTempBlocks] = {};
constinit uint8_t g_StrTmpLocalIndex[kMaxTempBlocks] = {};
constinit int g_StrTmpIndex = 0;
// Anything above 0 makes ClearTempMemory call EndWaits, which counts anew, so it may be too high
// for a while but must not be 0 while something waits.
constinit int g_WaitingCount = 0;

namespace {

// A page's code is 0 when free, 1 when its block goes on behind it and 3 when it is the block's
// last: three pages read 1, 1, 3 and a single page reads 3.
constexpr uint32_t kPageInUse = 1;
constexpr uint32_t kPageEndsBlock = 2;
// The low bit of each page's pair.
constexpr uint32_t kAllInUseBits = 0x55555555;
constexpr int kNoPage = -1;
// Above every page number, so a search starts at the top page.
constexpr int kNoHint = INT_MAX;

// Where the next search from the top of each heap starts.
constinit int main_hint = kNoHint;
constinit int psram_hint = kNoHint;

// The blocks of FreeAtLevel, kept apart from the temporary ones, which some callers free by position.
struct WaitingBlock {
    void* block;
    uint8_t level;
};
constexpr int kMaxWaitingBlocks = 16;
constinit WaitingBlock waiting[kMaxWaitingBlocks] = {};
constinit int waiting_count = 0;

// Lets a search notice that interrupt work freed a block under it.
constinit volatile uint32_t free_count = 0;

// A view of one of the two heaps.
struct Heap {
    uint8_t* base;
    int pages;
    uint32_t* map;
    // A reference, so that these short-lived views all move the one hint of their heap.
    int& hint;

    bool Holds(const void* address) const
    {
        // An address below the base wraps to a huge unsigned number, so one comparison checks both
        // ends. A heap with no pages holds nothing.
        return reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(base) <
               static_cast<uintptr_t>(pages) * kPageSize;
    }
    int PageOf(const void* address) const { return (static_cast<const uint8_t*>(address) - base) / kPageSize; }
    uint8_t* AddressOf(int page) const { return base + static_cast<size_t>(page) * kPageSize; }

    static unsigned Shift(unsigned page) { return 2 * (page % kPagesPerMapWord); }
    uint32_t& Word(unsigned page) const { return map[page / kPagesPerMapWord]; }
    uint32_t Code(int page) const { return Word(page) >> Shift(page) & (kPageInUse | kPageEndsBlock); }
    bool IsFree(int page) const { return Code(page) == 0; }

    // Each change is a single instruction, since interrupt work may free a neighbour in the same word.
    void SetCode(int page, uint32_t code) const { asm("orl %1, %0" : "+m"(Word(page)) : "r"(code << Shift(page))); }
    void ClearCode(int page) const { asm("andl %1, %0" : "+m"(Word(page)) : "r"(~(3u << Shift(page)))); }

    uint8_t* Claim(int first, int count) const
    {
        // The codes are ORed in, so the pages must be free, with both bits clear.
        for (int page = first; page < first + count - 1; ++page)
            SetCode(page, kPageInUse);
        SetCode(first + count - 1, kPageInUse | kPageEndsBlock);
        return AddressOf(first);
    }

    // The page behind the block that `page` belongs to; `page` itself when that is free.
    int BlockEnd(int page) const
    {
        while (page < pages && Code(page) == kPageInUse)
            ++page;
        return page < pages && !IsFree(page) ? page + 1 : page;
    }

    void Release(int page) const
    {
        // Frees from `page` to the end of its block, so the first page must be given to free all
        // of it. A page that is free already changes neither the count nor the hint.
        uint32_t code = Code(page);
        if (code == 0)
            return;
        for (; code == kPageInUse; code = Code(++page))
            ClearCode(page);
        ClearCode(page);
        free_count = free_count + 1;
        // Raises the hint to the last page freed, so that the next search from the top does not
        // pass below it.
        hint = std::max(hint, page);
    }

    int UsedPages() const
    {
        int used = 0;
        for (int page = 0; page < pages; page += kPagesPerMapWord)
            used += std::popcount(Word(page) & kAllInUseBits);
        return used;
    }
};

Heap MainHeap()
{
    // Built at each call, since heap_memory_size is a variable.
    return {KXHeap, static_cast<int>(heap_memory_size / kPageSize), heap_map, main_hint};
}

bool HasPsram()
{
    return kEdition.has_psram && PSRAMsize != 0;
}

Heap PsramHeap()
{
    // Without PSRAM the heap has no pages, so every search in it fails and it holds no address;
    // callers need no check of their own.
    const int pages = HasPsram() ? std::min<int>(PSRAMsize / kPageSize, kMaxPsramPages) : 0;
    return {reinterpret_cast<uint8_t*>(kPsramBase), pages, psmap, psram_hint};
}

// For an address in neither heap, one that does not hold it.
Heap HeapOf(const void* address)
{
    return InMainHeap(address) ? MainHeap() : PsramHeap();
}

// A size that no heap can serve asks for more pages than any has.
int PagesFor(int64_t size)
{
    if (size < 0 || size > INT_MAX)
        return INT_MAX / kPageSize;
    // Rounds up to whole pages: kPageSize + 1 bytes take two, and a size of 0 still takes one.
    return std::max<int>(1, (size + kPageSize - 1) / kPageSize);
}

void* Zeroed(uint8_t* block, int64_t size)
{
    return block ? std::memset(block, 0, size) : nullptr;
}

struct Search {
    int block = kNoPage; // its lowest page
    // The highest free page that the search passed, from which TakeFromTop sets the hint.
    int highest_free = kNoPage;
};

Search SearchDown(const Heap& heap, int from, int to, int count)
{
    Search found;
    int run = 0;
    for (int page = from; page >= to; --page) {
        // Counts the free pages in a row, going down, so the page that completes the run is the
        // block's lowest. With 9, 7 and 6 free and a count of 2, the run is 1 at 9, 0 at 8 and 2
        // at 6: the block is 6 and the highest free page 9.
        run = heap.IsFree(page) ? run + 1 : 0;
        if (run > 0 && found.highest_free == kNoPage)
            found.highest_free = page;
        if (run == count) {
            found.block = page;
            break;
        }
    }
    return found;
}

// Starts at the hint, so that the used top of the heap is passed over.
void* TakeFromTop(const Heap& heap, int64_t size)
{
    const int count = PagesFor(size);
    const int top = heap.pages - 1;
    const int start = heap.hint < 0 || heap.hint > top ? top : heap.hint;
    // Read before the search, so that a free at any time during it shows up below.
    const uint32_t frees_before = free_count;

    Search found = SearchDown(heap, start, 0, count);
    // The second pass covers what lies above the hint and overlaps it by count - 1 pages, because
    // a run can straddle it: with the hint at 10, three free pages 9 to 11 fit in neither part
    // alone.
    if (found.block == kNoPage && start != top)
        found = SearchDown(heap, top, std::max(0, start - (count - 1)), count);
    if (found.block == kNoPage) {
        heap.hint = kNoHint;
        return nullptr;
    }
    // If the block took the highest free page, all above it is in use and the next search starts
    // just below. Otherwise that free page stays the start. A block at page 0 leaves -1, which
    // counts as no hint.
    heap.hint = found.highest_free == found.block + count - 1 ? found.block - 1 : found.highest_free;
    // A free during the search may have raised the hint, and the line above has overwritten that,
    // so the next search starts from the top.
    if (free_count != frees_before)
        heap.hint = kNoHint;
    return Zeroed(heap.Claim(found.block, count), size);
}

// Scratch memory grows up from the bottom, away from the long-lived blocks, and never takes the top page.
uint8_t* TakeFromBottom(int count)
{
    const Heap heap = MainHeap();
    int run = 0;
    for (int page = 0; page < heap.pages - 1; ++page) {
        run = heap.IsFree(page) ? run + 1 : 0;
        if (run == count)
            return heap.Claim(page - count + 1, count);
    }
    return nullptr;
}

// The same for one page, which every string operation needs. Not zeroed.
uint8_t* TakeLowestPage()
{
    const Heap heap = MainHeap();
    for (int first = 0; first < heap.pages; first += kPagesPerMapWord) {
        // Inverting and masking leaves one bit for each free page. With the three lowest pages
        // used the lowest bit left is bit 6, and 6 / 2 = page 3 of the word.
        if (const uint32_t free_pages = ~heap.Word(first) & kAllInUseBits) {
            const int page = first + std::countr_zero(free_pages) / 2;
            // Bits behind the end of the heap look free too, so the page found must be checked.
            if (page >= heap.pages - 1)
                break;
            return heap.Claim(page, 1);
        }
    }
    return static_cast<uint8_t*>(GetPSMemory(kPageSize));
}

bool PrefersPsram(int64_t size)
{
    // A request for more than half of the main heap goes to PSRAM when there is any, and is not
    // tried in the main heap if that fails.
    return HasPsram() && size > heap_memory_size / 2;
}

template <typename Allocate>
auto TakeTemporary(Allocate allocate)
{
    // Tested before the allocation, so that no block is taken that the list cannot hold.
    if (g_StrTmpIndex >= kMaxTempBlocks)
        StandardError(Err::NotEnoughMemory);
    auto* const block = allocate();
    g_StrTmpLocalIndex[g_StrTmpIndex] = static_cast<uint8_t>(g_LocalIndex);
    g_StrTmp[g_StrTmpIndex++] = block;
    g_TempMemoryIsChanged = true;
    return block;
}

} // namespace

bool InMainHeap(const void* address)
{
    return MainHeap().Holds(address);
}

bool InPsramHeap(const void* address)
{
    return PsramHeap().Holds(address);
}

void* GetMemory(int64_t size)
{
    return PrefersPsram(size) ? GetPSMemory(size) : GetVarMemory(size);
}

void* GetMemoryNull(int64_t size)
{
    void* const block = PrefersPsram(size) ? nullptr : GetSRAMMemoryNull(size);
    return block ? block : GetPSMemoryNull(size);
}

void* GetVarMemory(int64_t size)
{
    void* const block = GetSRAMMemoryNull(size);
    return block ? block : GetPSMemory(size);
}

void* GetSRAMMemoryNull(int64_t size)
{
    return TakeFromTop(MainHeap(), size);
}

void* GetPSMemory(int64_t size)
{
    void* const block = TakeFromTop(PsramHeap(), size);
    if (!block)
        OutOfMemory(size);
    return block;
}

void* GetPSMemoryNull(int64_t size)
{
    const Heap heap = PsramHeap();
    const int count = PagesFor(size);
    // Looks through the whole heap and leaves the hint alone. A hint whose page is taken here only
    // costs the next search some steps.
    const int page = SearchDown(heap, heap.pages - 1, 0, count).block;
    return page == kNoPage ? nullptr : Zeroed(heap.Claim(page, count), size);
}

void* GetSystemMemory(int64_t size)
{
    void* const block = Zeroed(TakeFromBottom(PagesFor(size)), size);
    return block ? block : GetPSMemory(size);
}

void* GetAlignedMemory(int alignment)
{
    const Heap heap = MainHeap();
    const int count = PagesFor(alignment);
    const uintptr_t base_page = reinterpret_cast<uintptr_t>(heap.base) / kPageSize;
    // `alignment` is also the size. The first candidate is the first page whose address is a
    // multiple of `count` pages: with a count of 4 and the base at page number 10 it is (4 - 2) %
    // 4 = 2, page number 12. The block is not zeroed.
    for (int page = (count - base_page % count) % count; page + count <= heap.pages; page += count) {
        // The range searched is just `count` pages long, so a block is found only when all of them
        // are free.
        if (SearchDown(heap, page + count - 1, page, count).block != kNoPage)
            return heap.Claim(page, count);
    }
    error("Not enough aligned memory");
}

void* CallocMemory(size_t count, size_t size)
{
    int64_t bytes;
    if (__builtin_mul_overflow(count, size, &bytes))
        StandardError(Err::NotEnoughMemory);
    return HasPsram() ? GetPSMemory(bytes) : GetMemory(bytes);
}

void* ReAllocMemory(void* block, int64_t size)
{
    // The room from `block` to the end of its last page, so growth within that page returns the
    // same address. An address in neither heap gives 0 and so just gets a new block.
    const int old_size = MemRemaining(block);
    if (old_size > 0 && size <= old_size)
        return block;
    // Taken before the old block is freed, so both must fit at once, and an error here leaves the
    // old one as it was.
    void* const larger = GetMemory(size);
    if (old_size > 0)
        std::memcpy(larger, block, old_size);
    FreeMemory(block);
    return larger;
}

void FreeMemory(const void* block)
{
    const Heap heap = HeapOf(block);
    if (heap.Holds(block))
        heap.Release(heap.PageOf(block));
}

void* GetTempMemory(int64_t size)
{
    return TakeTemporary([size] { return GetSystemMemory(size); });
}

void* GetTempMainMemory(int64_t size)
{
    return TakeTemporary([size] { return GetMemory(size); });
}

void* MakeTempMemory(void* block)
{
    // The caller gives up the block, which is then freed with the other temporary ones.
    return TakeTemporary([block] { return block; });
}

uint8_t* NewTempString()
{
    // The page holds whatever was there before; the caller must at least write the length byte.
    return TakeTemporary(TakeLowestPage);
}

uint8_t* GetTempStrMemory()
{
    return static_cast<uint8_t*>(Zeroed(NewTempString(), kStringSize));
}

namespace {

// The blocks and records that wait for the running level, or a deeper one, to end.
[[gnu::noinline]] void EndWaits()
{
    // Goes backwards, so that the last entry, which is moved into a gap, has been looked at
    // already.
    for (int i = waiting_count - 1; i >= 0; --i) {
        if (waiting[i].level >= g_LocalIndex) {
            FreeMemory(waiting[i].block);
            waiting[i] = waiting[--waiting_count];
        }
    }
    g_WaitingCount = waiting_count + ReturnWaitingRecords();
}

} // namespace

void ClearTempMemory()
{
    // Levels rise along the list, so the loop can stop at the first lower one. With entries of
    // levels 0, 1 and 2 and the running level 1, the last two are freed.
    while (g_StrTmpIndex > 0 && g_StrTmpLocalIndex[g_StrTmpIndex - 1] >= g_LocalIndex) {
        FreeMemory(g_StrTmp[--g_StrTmpIndex]);
        g_StrTmp[g_StrTmpIndex] = nullptr;
    }
    if (g_WaitingCount > 0) [[unlikely]]
        EndWaits();
    g_TempMemoryIsChanged = false;
}

// The level is below the current one, and every return to a lower level asks for a ClearTempMemory.
void FreeAtLevel(void* block, int level)
{
    if (waiting_count < kMaxWaitingBlocks) {
        // EndWaits frees it once the running level is `level` or lower: a block given level 2 by a
        // routine at level 3 outlives the clearing at 3 and goes with the one at 2.
        waiting[waiting_count++] = {block, static_cast<uint8_t>(level)};
        ++g_WaitingCount;
    }
}

void ForgetWaitingBlocks()
{
    // The blocks are dropped from the list and not freed.
    waiting_count = 0;
    g_WaitingCount = 1; // the variable table's waiting records, which a restored context brings back, are counted anew
}

bool KeepTempMemory(const void* block)
{
    const int index = std::find(g_StrTmp, g_StrTmp + g_StrTmpIndex, block) - g_StrTmp;
    if (index == g_StrTmpIndex)
        return false;
    // Takes the entry out of the list and leaves the block allocated, so the caller now owns it.
    // Shifting both arrays keeps the order of levels that ClearTempMemory relies on.
    std::shift_left(g_StrTmp + index, g_StrTmp + g_StrTmpIndex, 1);
    std::shift_left(g_StrTmpLocalIndex + index, g_StrTmpLocalIndex + g_StrTmpIndex, 1);
    g_StrTmp[--g_StrTmpIndex] = nullptr;
    return true;
}

void ClearSpecificTempMemory(const void* block)
{
    // A block that is not on the list stays allocated.
    if (KeepTempMemory(block))
        FreeMemory(block);
}

int MemSize(const void* address)
{
    const Heap heap = HeapOf(address);
    if (!heap.Holds(address))
        return 0;
    const int page = heap.PageOf(address);
    // Whole pages from the address's own page to the end of the block; 0 for a free page.
    return (heap.BlockEnd(page) - page) * kPageSize;
}

int MemRemaining(const void* address)
{
    const int size = MemSize(address);
    // Takes off the part of the first page in front of the address: 10 bytes into a block of one
    // page, kPageSize - 10 remain.
    return size == 0 ? 0 : size - static_cast<int>(reinterpret_cast<uintptr_t>(address) % kPageSize);
}

int UsedHeap()
{
    return (MainHeap().UsedPages() + PsramHeap().UsedPages()) * kPageSize;
}

int FreeSpaceOnHeap()
{
    // The sum over both heaps, which need not be in one piece, so a smaller request can still
    // fail.
    return (MainHeap().pages + PsramHeap().pages) * kPageSize - UsedHeap();
}

void OutOfMemory(int64_t size)
{
    ClearTempMemory();
    // A negative size would pass the comparison with SymBindHeap, so it is kept out first.
    if (size >= 0 && SymBindHeap >= size)
        error("Not enough memory for % bytes: put OPTION SYMBOLS OFF first", size);
    StandardError(Err::NotEnoughMemoryFor, size);
}

void HeapHintsReset()
{
    main_hint = psram_hint = kNoHint;
}

} // namespace fw
