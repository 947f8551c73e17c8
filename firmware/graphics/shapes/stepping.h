// What the shape routines share for walking from pixel to pixel.
#pragma once

#include "firmware/graphics/rect.h"
#include "firmware/interpreter/statement_loop.h"

#include <cstdlib>

namespace fw {

// Towards zero. Values that an int cannot hold stop at its limits, and NaN gives 0.
constexpr int TruncateToInt(double value)
{
    return value != value ? 0 : static_cast<int>(std::clamp<double>(value, INT32_MIN, INT32_MAX));
}

// Coordinates are not limited, so a shape may have billions of steps. Lets Ctrl-C end one that is that large.
inline void AllowBreak(int64_t step)
{
    constexpr int kStepsBetweenChecks = 4096;
    if (step % kStepsBetweenChecks == kStepsBetweenChecks - 1)
        CheckAbort();
}

// Bresenham's walk: calls `visit(x, y)` for each pixel of the thin line, both ends included.
template <typename Visit>
void WalkLine(Point from, Point to, Visit visit)
{
    const int64_t dx = std::abs(int64_t{to.x} - from.x);
    const int64_t dy = -std::abs(int64_t{to.y} - from.y);
    const int step_x = from.x < to.x ? 1 : -1;
    const int step_y = from.y < to.y ? 1 : -1;
    int64_t deviation = dx + dy;
    for (int64_t step = 0;; ++step) {
        visit(from.x, from.y);
        const int64_t doubled = 2 * deviation;
        if (doubled >= dy) {
            if (from.x == to.x)
                return;
            deviation += dy;
            from.x += step_x;
        }
        if (doubled <= dx) {
            if (from.y == to.y)
                return;
            deviation += dx;
            from.y += step_y;
        }
        AllowBreak(step);
    }
}

} // namespace fw
