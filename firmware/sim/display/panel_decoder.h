// The simulated SPI colour panels: up to eight controllers that decode what the firmware writes to the bus and keep the
// pictures that the host shows. The host reads them without a lock, so a frame may mix two states of the drawing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fw {

void qln_lcd_bytes(const uint8_t* bytes, size_t count);

// False when no panel has anything to say.
bool qln_lcd_read(uint8_t* bytes, size_t count);

} // namespace fw
