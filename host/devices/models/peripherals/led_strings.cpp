/*
 * Describes the shared LED strings as text for detecting changes, empties them, and works out the
 * colour an LED appears in.
 */
#include "host/devices/models/peripherals/led_strings.h"

#include <algorithm>
#include <cstdio>

namespace host {

std::string FormatLedStrings()
{
    std::string text;
    for (int gp = 0; gp < kGpPinCount; ++gp) {
        const LedString& string = g_LedStrings[gp];
        if (string.count <= 0)
            continue;
        // Two LEDs of type B on pin 2, coloured 0xFF00 and 0, give "2B:FF00,0,|".
        text += std::to_string(gp) + string.type + ':';
        for (int led = 0; led < string.count; ++led) {
            char hex[24];
            std::snprintf(hex, sizeof hex, "%llX,", static_cast<unsigned long long>(string.colours[led]));
            text += hex;
        }
        text += '|';
    }
    return text;
}

void ClearLedStrings()
{
    for (LedString& string : g_LedStrings)
        string.count = 0;
}

uint32_t ShownLedColour(const LedString& string, int led)
{
    const uint64_t colour = string.colours[led];
    const int white = string.type == 'W' ? int(colour >> 24 & 0xFF) : 0;
    uint32_t shown = 0;
    // Limiting each sum to 255 stops it carrying into the next colour. For type W, 0x40F01000 adds
    // 0x40 to each part and shows 0xFF5040.
    for (const int shift : {16, 8, 0})
        shown |= uint32_t(std::min(int(colour >> shift & 0xFF) + white, 255)) << shift;
    return shown;
}

} // namespace host
