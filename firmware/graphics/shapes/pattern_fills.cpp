/*
 * Breaks patterned shapes into horizontal runs, clips them to the display and plots the pixels
 * that the pattern covers. A pattern number out of range takes a solid path instead. Polygon runs
 * come from common::ScanPolygon, which is given only the rows of the display.
 */
#include "firmware/graphics/shapes/pattern_fills.h"

#include "firmware/graphics/display.h"
#include "firmware/graphics/shapes/shapes.h"

#include <algorithm>
#include <cmath>

namespace fw {
namespace {

constexpr size_t kMaxCrossings = 256;

bool IsPolygonPattern(int pattern)
{
    return pattern >= 1 && pattern <= 7;
}

// Coordinates stay 64 bits wide until clipped, so a huge run costs at most one display row. The
// pattern is looked up by display position, so neighbouring shapes join without a seam.
void PlotPatternRun(int64_t x1, int64_t x2, int64_t y, int colour, int pattern)
{
    if (y < 0 || y >= VRes)
        return;
    for (int64_t x = std::max<int64_t>(x1, 0); x <= std::min<int64_t>(x2, HRes - 1); ++x) {
        if (common::FillPatternCovers(pattern, x, y))
            DrawPixel(static_cast<int>(x), static_cast<int>(y), colour);
    }
}

} // namespace

void DrawRectangleFilled_Pattern(int x, int y, int width, int height, int colour, int pattern)
{
    if (!IsPolygonPattern(pattern)) {
        DrawRectangle(x, y, x + width - 1, y + height - 1, colour);
        return;
    }
    for (int64_t row = std::max(y, 0); row < std::min<int64_t>(int64_t{y} + height, VRes); ++row)
        PlotPatternRun(x, int64_t{x} + width - 1, row, colour, pattern);
}

void DrawCircleFilled_Pattern(int x, int y, int radius, int colour, int pattern)
{
    if (radius <= 0)
        return;
    if (pattern < 1 || pattern >= common::kFillPatternCount) {
        DrawCircle(x, y, radius, 0, colour, colour, 1.0);
        return;
    }
    for (int64_t dy = -radius; dy <= radius; ++dy) {
        // Radius 5 at dy = 3 gives a half width of 4, so nine pixels.
        const auto half = static_cast<int64_t>(std::sqrt(static_cast<double>(int64_t{radius} * radius - dy * dy)));
        PlotPatternRun(x - half, x + half, y + dy, colour, pattern);
    }
}

void fill_polygon_pattern(std::span<const common::Vertex> corners, int colour, int pattern)
{
    int64_t crossings[kMaxCrossings];
    common::ScanPolygon(corners, 0, VRes - 1, crossings, [&](int64_t x1, int64_t x2, int64_t y) {
        if (x2 < 0 || x1 >= HRes)
            return;
        if (IsPolygonPattern(pattern))
            return PlotPatternRun(x1, x2, y, colour, pattern);
        // Limits of -1 and HRes make the narrowing to int lossless and leave the covered display
        // columns unchanged.
        const Rect run = ClampToDisplay(static_cast<int>(std::max<int64_t>(x1, -1)), static_cast<int>(y),
                                        static_cast<int>(std::min<int64_t>(x2, HRes)), static_cast<int>(y));
        FillRect(run, colour);
    });
}

void fill_polygon_scanline(std::span<const common::Vertex> corners, int colour)
{
    // 0 lies outside 1 to 7, which selects the solid branch.
    fill_polygon_pattern(corners, colour, 0);
}

} // namespace fw
