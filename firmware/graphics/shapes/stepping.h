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

// The steps of a walk from `from` (k = 0) by `step` that land in [low, high], within [0, last]; empty when none do.
struct StepRange {
    int64_t first;
    int64_t last;
};

constexpr StepRange StepsWithin(int64_t from, int step, int64_t low, int64_t high, int64_t last)
{
    const int64_t a = step > 0 ? low - from : from - high;
    const int64_t b = step > 0 ? high - from : from - low;
    return {std::max<int64_t>(a, 0), std::min(b, last)};
}

// Bresenham's walk: calls `visit(x, y)` for each pixel of the thin line that lies in `window`, both ends included, in
// the order of the whole walk. The walk takes one step along the longer axis for each pixel, and k steps from the
// start it has gone floor((2 k minor + major) / (2 major)) along the other, so it begins at the window's edge rather
// than at an end that may lie billions of pixels away.
template <typename Visit>
void WalkLine(Point from, Point to, const Rect& window, Visit visit)
{
    const int64_t dx = std::abs(int64_t{to.x} - from.x);
    const int64_t dy = std::abs(int64_t{to.y} - from.y);
    const bool along_x = dx >= dy;
    const int64_t major = along_x ? dx : dy;
    const int64_t minor = along_x ? dy : dx;
    const int step_x = from.x < to.x ? 1 : -1;
    const int step_y = from.y < to.y ? 1 : -1;
    const StepRange steps = along_x ? StepsWithin(from.x, step_x, window.left, window.right, major)
                                    : StepsWithin(from.y, step_y, window.top, window.bottom, major);
    for (int64_t k = steps.first; k <= steps.last; ++k) {
        const auto across =
            major == 0 ? 0 : static_cast<int64_t>((__int128{2} * k * minor + major) / (__int128{2} * major));
        const int64_t x = from.x + step_x * (along_x ? k : across);
        const int64_t y = from.y + step_y * (along_x ? across : k);
        if (window.Contains(static_cast<int>(x), static_cast<int>(y)))
            visit(static_cast<int>(x), static_cast<int>(y));
    }
}

} // namespace fw
