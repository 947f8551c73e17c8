// The serial PSRAM on the RP2350's second chip select.
#pragma once

#include <cstdint>

namespace fw {

// The GP number of its chip select.
extern uint8_t PSRAMpin;

// At start-up: probes the part, sets it up, and clears it except for the RAM slots that hold a program.
void psram_setup();

// In bytes; 0 when there is no usable part.
uint64_t psram_size();
// The probe timed out, as opposed to finding nothing.
bool psram_not_responding();

// Keeps the timing valid for every system clock between the two.
void psram_retime(unsigned fast_hz, unsigned slow_hz);

// The eight bytes of the part's identification, and the maker that the first of them stands for.
const uint8_t* psram_get_id();
const char* psram_get_manufacturer(uint8_t id);

} // namespace fw
