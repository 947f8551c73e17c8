// The primitives of TURTLE, DRAW3D and RAY. They draw program colours on the drawing target; coordinates must lie
// within kCoordinateLimit, as ToCoordinate gives them.
#pragma once

#include "common/graphics/scan_fill.h"

namespace host {

// The corners belong to the box, and may come in any order.
void FillBoxClipped(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t colour);
void PlotClipped(int64_t x, int64_t y, int64_t colour);
void PlotPaletteColour(int64_t x, int64_t y, int index);

// A positive width lies to one side of the line; a negative one is centred on it.
void DrawWideLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t width, int64_t colour);

// Patterns 1 to 7 of common::FillPatternTable; any other number fills solid.
void FillPolygon(std::span<const common::Vertex> vertices, int64_t colour, int pattern);

} // namespace host
