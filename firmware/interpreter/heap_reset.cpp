// Wiping the heap. Everything that keeps pointers into it across statements is told here.
#include "firmware/editions/edition.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/heap_layout.h"
#include "firmware/interpreter/name_index.h"
#include "firmware/interpreter/program/flash_map.h"
#include "firmware/interpreter/program/if_table.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/run_state.h"
#include "firmware/interpreter/program/type_table.h"
#include "firmware/interpreter/symbol_binding.h"
#include "firmware/interpreter/variable_store.h"

#include <algorithm>
#include <cstring>

namespace fw {

void InitHeap(bool all)
{
    ReleaseHeapUsers();

    std::ranges::fill(heap_map, 0);
    if (all)
        std::ranges::fill(psmap, 0);
    HeapHintsReset();
    std::memset(KXHeap, 0, heap_memory_size + kPageSize);
    std::ranges::fill(g_StrTmp, nullptr);
    ForgetWaitingBlocks();

    IfTableForget();
    SymBindForget();
    VarChunksForget();
    NameIndexForget();
    StructTableForget();
    ForgetHeapUsers();
}

void m_alloc(MemoryReset what)
{
    if (what == MemoryReset::Nothing)
        return;
    if (what == MemoryReset::All && PSRAMsize != 0)
        std::memset(reinterpret_cast<void*>(kPsramBase), 0, PSRAMsize);
    ProgMemory = flash_progmemory;
    std::memset(KXHeap, 0, heap_memory_size);
}

} // namespace fw
