// The strings of WS2812 LEDs on the board's pins, whichever engine drives them: the host interpreter's WS2812
// statement writes them, and during a run on the core they mirror the core's LED data. The WS2812 window draws them.
#pragma once

#include "host/devices/models/board.h"

#include <array>
#include <cstdint>
#include <string>

namespace host {

inline constexpr int kMostLedsOnPin = 256;

struct LedString {
    int count = 0;   // 0: no string on the pin
    char type = 'B'; // O, B, S or W, as the WS2812 statement names it
    // 0xRRGGBB, and for type W the white level in bits 24-31. Those beyond the count keep their colours.
    std::array<uint64_t, kMostLedsOnPin> colours{};
    uint32_t last_latches = 0; // the core's latch count when its data was last taken
};

inline std::array<LedString, kGpPinCount> g_LedStrings;

// For each pin with LEDs: its number, type letter, ":", each colour in hexadecimal and ",", then "|". The window
// redraws only when this differs from what it drew last.
std::string FormatLedStrings();

// No pin has LEDs any more; the colours stay.
void ClearLedStrings();

// The colour that LED shows: for type W the white level is added to red, green and blue.
uint32_t ShownLedColour(const LedString& string, int led);

} // namespace host
