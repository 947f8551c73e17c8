// Writes a rectangle of pixels to an open file, a row at a time.
#pragma once

#include "firmware/graphics/rect.h"

#include <cstdint>

namespace fw {

// Fills `pixels` with one row of the picture, in the form of `ReadBuffer`.
using RowSource = void (*)(const Rect& row, uint8_t* pixels);

// Run-length coded with a palette for at most 256 colours, otherwise 24 bits a pixel. Asks for each row twice.
void WriteBmp(int fnbr, const Rect& area, RowSource source);

// 24 bits a pixel.
void WritePng(int fnbr, const Rect& area, RowSource source);

} // namespace fw
