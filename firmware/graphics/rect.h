// Rectangles of pixels. As everywhere in the firmware's graphics, both corners belong to the rectangle.
#pragma once

#include <algorithm>
#include <cstdint>

namespace fw {

struct Rect {
    int left;
    int top;
    int right;
    int bottom;

    // From two opposite corners in any order.
    static constexpr Rect Between(int x1, int y1, int x2, int y2)
    {
        return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    }

    // Empty unless both sizes are positive. An edge that would overflow stops at the limit of an int.
    static constexpr Rect OfSize(int x, int y, int64_t width, int64_t height)
    {
        if (width <= 0 || height <= 0)
            return {0, 0, -1, -1};
        return {x, y, static_cast<int>(std::min<int64_t>(x + width - 1, INT32_MAX)),
                static_cast<int>(std::min<int64_t>(y + height - 1, INT32_MAX))};
    }

    constexpr int Width() const { return right - left + 1; }
    constexpr int Height() const { return bottom - top + 1; }
    constexpr int PixelCount() const { return Width() * Height(); }
    // Of a pixel inside it, counting row by row.
    constexpr int IndexOf(int x, int y) const { return (y - top) * Width() + x - left; }
    constexpr bool IsEmpty() const { return right < left || bottom < top; }
    constexpr bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    constexpr bool Contains(const Rect& other) const { return ClippedTo(other) == other; }
    constexpr bool Overlaps(const Rect& other) const { return !ClippedTo(other).IsEmpty(); }

    constexpr Rect ClippedTo(const Rect& other) const
    {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }

    constexpr Rect MovedBy(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    constexpr Rect Row(int y) const { return {left, y, right, y}; }

    constexpr bool operator==(const Rect&) const = default;
};

// Calls `visit(x, y)` row by row.
template <typename Visit>
constexpr void ForEachPixelOf(const Rect& area, Visit visit)
{
    for (int y = area.top; y <= area.bottom; ++y) {
        for (int x = area.left; x <= area.right; ++x)
            visit(x, y);
    }
}

struct Point {
    int x;
    int y;

    constexpr bool operator==(const Point&) const = default;
};

} // namespace fw
