// The firmware's dynamic memory: a heap of 256-byte pages, a second one in PSRAM where that is fitted, and on top of
// them the temporary blocks that are freed when the statement ends. Every address lies below 4 GB.
//
// Blocks come zeroed and a whole number of pages long. Lack of memory raises "Not enough memory for % bytes", except
// in the routines named ...Null. Interrupt work may free, but never allocate.
#pragma once

#include "firmware/interpreter/statement_flags.h"

#include <cstddef>
#include <cstdint>

#pragma GCC visibility push(hidden)

namespace fw {

inline constexpr int kPageSize = 256;

// Long-lived blocks, taken from the top of the heap down. A request above half the heap goes to PSRAM first.
void* GetMemory(int64_t size);
void* GetMemoryNull(int64_t size);
void* GetVarMemory(int64_t size);      // the main heap first, whatever the size
void* GetSRAMMemoryNull(int64_t size); // never PSRAM
void* GetPSMemory(int64_t size);       // only PSRAM
void* GetPSMemoryNull(int64_t size);
void* GetSystemMemory(int64_t size);   // short-lived blocks, taken from the bottom up
void* GetAlignedMemory(int alignment); // that many bytes, so aligned, not zeroed
void* CallocMemory(size_t count, size_t size);
void* ReAllocMemory(void* block, int64_t size); // blocks never shrink

// Null, and addresses outside the heaps, are ignored.
void FreeMemory(const void* block);

bool InMainHeap(const void* address);
bool InPsramHeap(const void* address);
inline bool InHeap(const void* address)
{
    return InMainHeap(address) || InPsramHeap(address);
}

// Frees the block and clears the pointer when it points into a heap; otherwise leaves both alone.
template <typename T>
void FreeMemorySafe(T** block)
{
    if (InHeap(*block)) {
        FreeMemory(*block);
        *block = nullptr;
    }
}

// Scratch memory for the running statement. At most 64 blocks are alive at once.
void* GetTempMemory(int64_t size);
void* GetTempMainMemory(int64_t size);  // placed as GetMemory does: for large buffers
uint8_t* GetTempStrMemory();            // 256 bytes
void ClearTempMemory();                 // frees the blocks of the current SUB level and deeper
bool KeepTempMemory(const void* block); // hands it to the caller to free; false when it is not temporary
void* MakeTempMemory(void* block);      // the reverse
void ClearSpecificTempMemory(const void* block);

// Frees a long-lived block as ClearTempMemory empties that SUB level, below the current one, for storage that a
// statement there may still write into. At most 16 wait at once; a further one stays taken until the heap is wiped.
void FreeAtLevel(void* block, int level);
void ForgetWaitingBlocks(); // the heap has been wiped or replaced
// A SUB level has ended: asks for a ClearTempMemory when a temporary or waiting block is left that it may free
// (TempMemoryLevelEnded, below).

// The same with types: `auto* points = GetTempArray<Point>(count);`
template <typename T>
T* GetArray(int64_t count = 1)
{
    return static_cast<T*>(GetMemory(count * static_cast<int64_t>(sizeof(T))));
}

template <typename T>
T* GetTempArray(int64_t count = 1)
{
    return static_cast<T*>(GetTempMemory(count * static_cast<int64_t>(sizeof(T))));
}

int MemSize(const void* address);      // from the address's page to the end of its block; 0 outside the heaps
int MemRemaining(const void* address); // from the address itself; also 0 in a free page
int FreeSpaceOnHeap();                 // both heaps together, in bytes
int UsedHeap();
[[noreturn]] void OutOfMemory(int64_t size);

// Wipes the main heap (with `all`, forgets the PSRAM heap's blocks too) and tells everything that kept pointers there.
void InitHeap(bool all);

enum class MemoryReset : uint8_t { All = 0, Nothing = 1, MainHeap = 2 };
// Zeroes the bytes of the heaps, leaving their maps alone, and points ProgMemory at the program in flash again.
void m_alloc(MemoryReset what);

inline constexpr int kMaxTempBlocks = 64;
extern void* g_StrTmp[kMaxTempBlocks];
extern uint8_t g_StrTmpLocalIndex[kMaxTempBlocks]; // the SUB level at which each block was taken
extern int g_StrTmpIndex;
// Not 0 while a block of FreeAtLevel, or a record of an erased global (ReturnWaitingRecords), waits for a SUB level to
// end; each ClearTempMemory that finds it so sees to them and counts them again.
extern int g_WaitingCount;
// Asks the statement loop for a ClearTempMemory.
inline constexpr volatile bool& g_TempMemoryIsChanged = StatementChecks.temp_memory_changed;

// Every call's return passes here, so it is a test where it stands.
inline void TempMemoryLevelEnded()
{
    if (g_StrTmpIndex > 0 || g_WaitingCount > 0)
        g_TempMemoryIsChanged = true;
}

} // namespace fw

#pragma GCC visibility pop
