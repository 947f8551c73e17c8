// The buffered SPI panels of the RP2350 boards without video: drawing goes into a memory screen of one RGB332 byte a
// pixel, from which the changed part is sent to the panel through a colour table.
#pragma once

#include <cstdint>

namespace fw {

// At start-up, for a configured buffered panel.
void InitDisplayMem332();

// MAP and MAP( ) on these panels.
void BufferedPanelMap(const uint8_t* text);
int BufferedPanelMapColour(int index);

// MODE 400 | 800 on the buffered SSD1963 panels.
void BufferedPanelMode(const uint8_t* text);

} // namespace fw
