// The drivers of the video modes: the 1-bit and 4-bit memory drivers, and those of whole-byte pixels.
#pragma once

#include "firmware/graphics/display.h"

namespace fw {

extern const DisplayDriver kDriver555; // MODE 4: RGB555 in 16 bits
extern const DisplayDriver kDriver256; // MODE 5: an RGB332 index into the 256-colour map

const DisplayDriver& DriverOfMode(int mode);

// Bits of a pixel in the current mode, and bytes of a row of `width` pixels.
int scroll_get_bpp();
int scroll_row_bytes(int width, int bpp);

} // namespace fw
