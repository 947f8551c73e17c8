// The shapes that statements, GUI controls and the console draw. All go through the driver entries of display.h and
// turn runs of pixels into rectangles, which on a panel cost little more than one pixel. A negative fill means none.
#pragma once

#include "firmware/graphics/display.h"

#include <span>

namespace fw {

// A positive width grows downward or to the right; a negative one is centred on the line.
void DrawLine(int x1, int y1, int x2, int y2, int width, int colour);

// Blends with what is there, so the display must be readable.
void drawAALine(double x0, double y0, double x1, double y1, int colour, int width);

inline constexpr int kMaxBezierPoints = 16;
void PlotBezier(std::span<const Point> points, int colour);

void DrawBox(int x1, int y1, int x2, int y2, int border_width, int colour, int fill);
void DrawRBox(int x1, int y1, int x2, int y2, int radius, int colour, int fill);

void DrawTriangle(int x0, int y0, int x1, int y1, int x2, int y2, int colour, int fill);

// `aspect` is the horizontal radius divided by the vertical one.
void DrawCircle(int x, int y, int radius, int border_width, int colour, int fill, double aspect);

// Degrees run clockwise from straight up; `start` is 0 to 359 and `end` lies less than a turn beyond it.
void DrawArc(int x, int y, int inner_radius, int outer_radius, int start, int end, int colour);

// Floods from a point on the display: up to `border`, or with kNoColour over the pixels of the point's own colour.
void floodfill(int x, int y, int colour, int border);

} // namespace fw
