// The simulated SPI colour panels: up to eight controllers that decode what the firmware writes to the bus and keep the
// pictures that the host shows. The host reads them without a lock, so a frame may mix two states of the drawing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fw {

void qln_lcd_bytes(const uint8_t* bytes, size_t count);

// False when no panel has anything to say.
bool qln_lcd_read(uint8_t* bytes, size_t count);

// For the core API's display calls, which the firmware answers: how many panels there are, a count that changes
// with each drawing, and a copy of a panel's picture, width by height pixels from the offset in its memory, as the
// panel scrolls it.
int DecodedPanelCount();
int DecodedPanelWrites();
void CopyDecodedPicture(int panel, int offset_x, int offset_y, int width, int height, uint32_t* pixels);

} // namespace fw
