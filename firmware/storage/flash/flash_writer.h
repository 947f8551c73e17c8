// Erasing and programming the flash, and a byte stream over it. Firmware thread only.
#pragma once

#include "firmware/interpreter/frontend.h"
#include "firmware/interpreter/program/flash_map.h"

#include <cstdint>

namespace fw {

// The interrupt mask for flash work and for timing-critical code. It has one level. Unmasking catches the millisecond
// timers up, is harmless when nothing is masked, and is done by every error.
void disable_interrupts_zedu();
void enable_interrupts_zedu();
extern volatile bool irqs_off_zedu;

// Whole sectors and whole pages: safe_flash_range_erase and safe_flash_range_program, which the interpreter's compiled
// stream uses too, are declared in interpreter/frontend.h.

// The stream: FlashWriteInit(kProgramOffset), erase the area, write, FlashWriteClose(). Interrupts are masked while it
// is open, and only one stream is open at a time.
void FlashWriteInit(uint32_t area_offset);

// The same stream into memory, for images kept in PSRAM: its blocks are 32 bytes, not pages, and nothing is masked.
void MemWriteInit(uint8_t* destination);

void FlashWriteByte(uint8_t byte);
void FlashWriteBytes(const void* data, uint32_t count);
void FlashWriteWord(uint32_t word);

// Zeros to the end of the block, then the word 0xFFFFFFFF.
void FlashWriteAlign();

// Pads the last block with 0xFF and writes it.
void FlashWriteClose();

// The bytes handed to the open stream so far.
uint32_t FlashWriteCount();

// Erases the program area and stores the empty program.
void EraseStoredProgram();

// Erases the library's area, and saves options that record no library.
void EraseFlashLibrary();

// Factory state: default options, and no saved variables, slots, library or program.
void ResetAllFlash();

} // namespace fw
