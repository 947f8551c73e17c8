// Setting up the simulated chip's memory, and returning it to its power-on state.
#pragma once

#include <cstdint>

namespace fw {

bool LibraryLiesBelow4Gb();
bool IsLibraryCode(uintptr_t address);

// Remembers the firmware's globals as they are now, unless that was done before. False when the link left none.
bool find_sections();
void RestoreFirmwareData();

// Maps the register blocks, the SRAM and the PSRAM at the chip's addresses. Only the PSRAM may fail.
bool MapChipMemory();
bool ChipMemoryIsMapped();
void UnmapChipMemory();
void ZeroRegisterFiles();

} // namespace fw
