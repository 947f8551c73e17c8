// Changing the flash (sim_flash in runtime/memory.h). Each change is in the image file once the statement that made it
// has ended, and at the latest when the boot ends. For the firmware thread only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fw {

inline constexpr uint32_t FLASH_PAGE_SIZE = 256;
inline constexpr uint32_t FLASH_SECTOR_SIZE = 4096;
inline constexpr uint8_t kErasedFlash = 0xFF;

void flash_range_erase(uint32_t offset, size_t count);
// As on NOR flash, programming only clears bits.
void flash_range_program(uint32_t offset, const void* data, size_t count);
// A raw exchange with the flash part, which answers only the identification command.
void flash_do_cmd_cs(const uint8_t* tx, uint8_t* rx, size_t count);
inline void flash_flush_cache() {}

// Where the image file learns that stores have ended: the statement loop calls the first after a statement that
// changed the flash (AskForStatementEnd); the console, before the board says something and when the firmware asks for
// input.
void host_flash_statement_ended();
void host_flash_before_output();
void host_flash_firmware_rests();

// For qln_init: fills the flash from the image file, which is where its changes go from now on.
void LoadFlashImage(const char* path);

} // namespace fw
