// Wiping the heap. Everything that keeps pointers into it across statements is told here.
#include "firmware/devices/steppers/steppers.h"
#include "firmware/graphics/cleanup.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/heap_layout.h"
#include "firmware/interpreter/name_index.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/type_table.h"
#include "firmware/interpreter/symbol_binding.h"
#include "firmware/interpreter/variable_store.h"
#include "firmware/network/json.h"
#include "firmware/sound/sound.h"
#include "firmware/statements/flow/if_table.h"
#include "firmware/statements/frames/frames.h"
#include "firmware/storage/flash/flash_map.h"
#include "firmware/system/boot/chip.h"

#include <algorithm>
#include <cstring>

namespace fw {

void InitHeap(bool all)
{
    BBCSoundRelease();
    if constexpr (kEdition.is_rp2350) {
        stepper_close_subsystem();
        Tmc22xxForget();
        StepperForgetRetired();
    }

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
    ForgetGraphicsMemory();
    ForgetFrames();
    if constexpr (kEdition.has_network)
        JsonArenaForget();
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
