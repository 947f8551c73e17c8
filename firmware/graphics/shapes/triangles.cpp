#include "firmware/graphics/shapes/triangles.h"

#include "firmware/graphics/scratch.h"
#include "firmware/graphics/shapes/shapes.h"
#include "firmware/graphics/shapes/stepping.h"

#include <utility>

namespace fw {
namespace {

void DrawEdge(Point from, Point to, int colour)
{
    DrawLine(from.x, from.y, to.x, to.y, 1, colour);
}

void DrawOutline(const Triangle& triangle, int colour)
{
    const auto& [a, b, c] = triangle.corners;
    DrawEdge(a, b, colour);
    DrawEdge(b, c, colour);
    DrawEdge(c, a, colour);
}

} // namespace

bool Triangle::IsDegenerate() const
{
    const auto& [a, b, c] = corners;
    return (int64_t{b.y} - c.y) * a.x + (int64_t{c.y} - a.y) * b.x + (int64_t{a.y} - b.y) * c.x == 0;
}

Triangle Triangle::SortedFromTop() const
{
    Triangle sorted = *this;
    for (const int i : {0, 1, 0}) {
        if (sorted.corners[i].y > sorted.corners[i + 1].y)
            std::swap(sorted.corners[i], sorted.corners[i + 1]);
    }
    return sorted;
}

EdgeTable::EdgeTable(int top, int bottom) : top_(std::max(top, 0))
{
    bottom = std::min(bottom, VRes - 1);
    if (bottom < top_)
        return;
    rows_ = TakeScratch<Extent>(bottom - top_ + 1);
    std::ranges::fill(rows_, Extent{INT16_MAX, INT16_MIN});
}

void EdgeTable::Release()
{
    if (!IsEmpty())
        ReleaseScratch(rows_);
}

void EdgeTable::AddPixel(int x, int y)
{
    if (y < top_ || y - top_ >= std::ssize(rows_))
        return;
    const auto column = static_cast<int16_t>(std::clamp<int>(x, INT16_MIN, INT16_MAX));
    Extent& row = rows_[y - top_];
    row = {std::min(row.left, column), std::max(row.right, column)};
}

// Always walks upward, so that an edge has the same pixels in both of the shapes that share it. The walk starts with
// its deviation at half the steps and takes one off for each step; each time it falls below 0 the walk also moves the
// other way. So after k steps it has moved both ways ceil((k minor - steps / 2) / steps) times, and each row of the
// table can be worked out by itself, however far away the ends lie.
void EdgeTable::CalcLine(Point from, Point to)
{
    if (from.y < to.y)
        std::swap(from, to);
    if (from.y == to.y) {
        AddPixel(from.x, from.y);
        AddPixel(to.x, to.y);
        return;
    }
    const int64_t dx = std::abs(int64_t{to.x} - from.x);
    const int64_t dy = int64_t{from.y} - to.y;
    const int step_x = from.x < to.x ? 1 : -1;
    const bool is_flat = dx > dy;
    const int64_t steps = std::max(dx, dy);
    const int64_t minor = std::min(dx, dy);
    const int64_t half = steps / 2;
    // The first step after which the walk has moved both ways `times` times.
    const auto first_step_after = [&](int64_t times) -> int64_t {
        if (times <= 0)
            return 0;
        return static_cast<int64_t>((__int128{times - 1} * steps + half) / minor) + 1;
    };
    const auto both_ways = [&](int64_t k) -> int64_t {
        const __int128 owed = __int128{k} * minor - half;
        return owed <= 0 ? 0 : static_cast<int64_t>((owed + steps - 1) / steps);
    };
    const int64_t bottom = top_ + std::ssize(rows_) - 1;
    for (int64_t y = std::min<int64_t>(from.y, bottom); y >= std::max<int64_t>(to.y, top_); --y) {
        const int64_t rise = from.y - y;
        if (!is_flat) {
            AddPixel(static_cast<int>(from.x + step_x * both_ways(rise)), static_cast<int>(y));
            continue;
        }
        const int64_t first = first_step_after(rise);
        const int64_t last = std::min(first_step_after(rise + 1) - 1, steps);
        for (const int64_t k : {first, last})
            AddPixel(static_cast<int>(std::clamp<int64_t>(from.x + step_x * k, INT32_MIN, INT32_MAX)),
                     static_cast<int>(y));
    }
}

void EdgeTable::AddEdges(const Triangle& triangle)
{
    const auto& [a, b, c] = triangle.corners;
    CalcLine(a, b);
    CalcLine(b, c);
    CalcLine(c, a);
}

void DrawTriangle(int x0, int y0, int x1, int y1, int x2, int y2, int colour, int fill)
{
    const Triangle triangle = {{{{x0, y0}, {x1, y1}, {x2, y2}}}};
    const Triangle sorted = triangle.SortedFromTop();
    if (triangle.IsDegenerate()) {
        DrawEdge(sorted.corners.front(), sorted.corners.back(), colour);
        return;
    }
    if (fill < 0) {
        DrawOutline(triangle, colour);
        return;
    }
    EdgeTable table(sorted.corners.front().y, sorted.corners.back().y);
    if (table.IsEmpty())
        return;
    table.AddEdges(sorted);
    // A driver would move a row that lies wholly beside the display onto its edge.
    table.ForEachRow([&](const Rect& row) {
        if (row.right >= 0 && row.left < HRes)
            FillRect(row, fill);
    });
    table.Release();
    DrawOutline(sorted, colour);
}

} // namespace fw
