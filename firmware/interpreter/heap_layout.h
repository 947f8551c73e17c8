// Where the heaps lie and how their pages are mapped: for start-up, MEMORY and the saving of a context. Their sizes
// are the edition's, so only the code that needs them includes this.
#pragma once

#include "firmware/editions/edition.h"
#include "firmware/interpreter/heap.h"

#include <cstdint>

#pragma GCC visibility push(hidden)

namespace fw {

// Start-up may shrink heap_memory_size, to place buffers above the heap and its one spare page.
extern uint8_t AllMemory[kEdition.heap_size + kPageSize];
inline constexpr uint8_t* KXHeap = AllMemory;
extern uint32_t heap_memory_size;

// Two bits a page: bit 0 says that it is in use, bit 1 that it ends its block.
inline constexpr int kPagesPerMapWord = 16;
inline constexpr int kMaxPsramPages = kEdition.has_psram ? 24576 : kPagesPerMapWord;
extern uint32_t heap_map[(kEdition.heap_size / kPageSize + kPagesPerMapWord - 1) / kPagesPerMapWord];
extern uint32_t psmap[kMaxPsramPages / kPagesPerMapWord];
void HeapHintsReset(); // after the maps were replaced

} // namespace fw

#pragma GCC visibility pop
