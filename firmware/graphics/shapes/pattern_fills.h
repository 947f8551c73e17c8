// Solid and patterned fills of rectangles, discs and polygons, in the 8 x 8 patterns of common/graphics/scan_fill.h.
// A pattern's clear bits leave the screen as it is.
#pragma once

#include "common/graphics/scan_fill.h"

namespace fw {

// Patterns 1 to 7; any other number fills solid.
void DrawRectangleFilled_Pattern(int x, int y, int width, int height, int colour, int pattern);

// Patterns 1 to 31; any other number is a solid disc.
void DrawCircleFilled_Pattern(int x, int y, int radius, int colour, int pattern);

// Even-odd fills of the polygon whose corners are joined in turn, the last to the first. At most 256 crossings a row
// count. The patterned one honours patterns 1 to 7 and fills solid for any other number.
void fill_polygon_scanline(std::span<const common::Vertex> corners, int colour);
void fill_polygon_pattern(std::span<const common::Vertex> corners, int colour, int pattern);

} // namespace fw
