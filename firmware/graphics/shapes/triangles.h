// The rows that a triangle covers, for filling it and for saving what lies under it.
#pragma once

#include "firmware/graphics/rect.h"

#include <array>
#include <span>

namespace fw {

struct Triangle {
    std::array<Point, 3> corners;

    bool IsDegenerate() const;
    // Corners on one row keep their order.
    Triangle SortedFromTop() const;
};

// For each row of the display between two limits, the leftmost and rightmost pixel met. It lives in temporary memory.
class EdgeTable {
public:
    EdgeTable(int top, int bottom);
    void Release();

    bool IsEmpty() const { return rows_.empty(); }

    void AddPixel(int x, int y);
    void CalcLine(Point from, Point to);
    void AddEdges(const Triangle& triangle);

    // Calls `visit(Rect)` for each row that has pixels, from the top.
    template <typename Visit>
    void ForEachRow(Visit visit) const
    {
        int y = top_;
        for (const Extent& row : rows_) {
            if (row.right >= row.left)
                visit(Rect{row.left, y, row.right, y});
            ++y;
        }
    }

private:
    struct Extent {
        int16_t left;
        int16_t right;
    };

    int top_;
    std::span<Extent> rows_;
};

} // namespace fw
