// The VGA output with two bits a channel that the RP2350 boards without video drive straight from six GPIOs.
#pragma once

#include <cstdint>

namespace fw {

// OPTION LCDPANEL VGA222_..., HSYNC pin, first colour pin; leaves the options alone for any other panel.
void ConfigDisplay222(const uint8_t* text);

// At start-up, for a configured VGA222 display.
void InitDisplay222();

// The host's view of it: as qln_display_info and qln_display_frame.
int Rgb222DisplayInfo(int* w, int* h, int* frames);
int Rgb222DisplayFrame(uint32_t* px, int max);

} // namespace fw
