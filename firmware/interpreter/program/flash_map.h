// Where things lie in the board's flash and PSRAM. The offsets are a stored format. The interpreter keeps its program,
// its library and its compiled stream there; the flash's storage (storage/flash/) defines the addresses declared here.
#pragma once

#include "firmware/editions/edition.h"

#include <cstdint>

namespace fw {

extern uint32_t PSRAMsize; // of the PSRAM heap, which is the chip less its top 2 MB; 0 for none; start-up finds it

constexpr uint32_t kFlashPageSize = 256;    // the unit of programming
constexpr uint32_t kFlashSectorSize = 4096; // the unit of erasing

// The edition's own: code that the build compiles once for every edition cannot see it.
#ifdef QUILLON_EDITION
// The size of the program, of the library and of each slot.
constexpr uint32_t kSlotSize = kEdition.slot_size;
constexpr int kFlashSlots = 3;
constexpr int kLibrarySlot = 3;
constexpr uint32_t kSavedVarsSize = 0x4000;
constexpr uint32_t kCompiledStreamFlashSize = kEdition.has_compiler ? 3 * kSlotSize : 0;

constexpr uint32_t kOptionsOffset = kEdition.option_offset;
constexpr uint32_t kSavedVarsOffset = kOptionsOffset + kFlashSectorSize;

constexpr uint32_t FlashSlotOffset(int slot)
{
    return kSavedVarsOffset + kSavedVarsSize + (slot - 1) * kSlotSize;
}

constexpr uint32_t kLibraryOffset = FlashSlotOffset(kLibrarySlot);
constexpr uint32_t kProgramOffset = FlashSlotOffset(kFlashSlots) + kSlotSize;
constexpr uint32_t kCompiledStreamOffset = kProgramOffset + kSlotSize;
constexpr uint32_t kFlashTopOffset = kCompiledStreamOffset + kCompiledStreamFlashSize; // the end of the fixed areas

// Flash reads as memory. It is written only through flash_writer.h.
uint8_t* FlashAddress(uint32_t offset);
extern uint8_t* const flash_option_contents;
extern uint8_t* const SavedVarsFlash;
extern uint8_t* const flash_target_contents; // slot 1
extern uint8_t* const flash_libmemory;
extern uint8_t* const flash_progmemory;

// The MOD buffer and drive A: follow the fixed areas, except that a 16 MB flash on an RP2350 has set places for them.
extern bool FixedFlashMap;
extern uint32_t ModBuffStart;
extern uint32_t ModBuffSize;
extern uint32_t FlashStoreStart;
void SetFlashMap();

uint32_t FlashSizeDetect();

// PSRAM holds its heap (`PSRAMsize` bytes), the saved context, the RAM slots and the compiled stream, in that order.
constexpr uintptr_t kPsramBase = 0x11000000;
constexpr uint32_t kPsramReservedSize = 0x200000; // all but the heap
constexpr uint32_t kPsramContextSize = 0x60000;
constexpr int kRamSlots = 5;
constexpr uint32_t kPsramCompiledStreamOffset = kPsramContextSize + kRamSlots * kSlotSize; // from the heap's end

// Slots 1 to 3 are in flash, where empty is 0xFF; 4 to 8 are the RAM slots, where empty is 0.
uint8_t* ImageSlotAddress(int slot);
#endif

} // namespace fw
