// Boxes with square and with rounded corners.
#include "firmware/graphics/shapes/shapes.h"

namespace fw {
namespace {

void DrawBorder(const Rect& box, int width, int colour)
{
    DrawRectangle(box.left, box.top, box.right, box.top + width - 1, colour);
    DrawRectangle(box.left, box.bottom - width + 1, box.right, box.bottom, colour);
    DrawRectangle(box.left, box.top, box.left + width - 1, box.bottom, colour);
    DrawRectangle(box.right - width + 1, box.top, box.right, box.bottom, colour);
}

// Both sides move inwards, so a distance of more than half the box gives an empty rectangle.
Rect Inset(const Rect& box, int distance)
{
    return {box.left + distance, box.top + distance, box.right - distance, box.bottom - distance};
}

// Calls `visit(dx, dy)` for the points of a quarter circle, leaving out the two on its axes.
template <typename Visit>
void WalkCorner(int radius, Visit visit)
{
    // Midpoint circle: the sign of the deviation tells when `y` has to step inwards. Radius 3
    // visits (1, 3) and (3, 1), then (2, 2) twice.
    int deviation = 1 - radius;
    for (int x = 0, y = radius; x < y;) {
        if (deviation >= 0)
            deviation -= 2 * --y;
        deviation += 2 * ++x + 1;
        visit(x, y);
        visit(y, x);
    }
}

// `centres` has the centres of the four corners as its own corners.
void FillRounded(const Rect& box, const Rect& centres, int radius, int fill)
{
    WalkCorner(radius, [&](int dx, int dy) {
        // Each row stops one pixel short of the circle at both ends, which leaves those pixels to
        // the outline.
        for (const int y : {centres.bottom + dy, centres.top - dy})
            DrawRectangle(centres.left - dx + 1, y, centres.right + dx - 1, y, fill);
    });
    DrawRectangle(box.left + 1, centres.top, box.right - 1, centres.bottom, fill);
}

void OutlineRounded(const Rect& box, const Rect& centres, int radius, int colour)
{
    WalkCorner(radius, [&](int dx, int dy) {
        for (const int y : {centres.bottom + dy, centres.top - dy}) {
            DrawPixel(centres.right + dx, y, colour);
            DrawPixel(centres.left - dx, y, colour);
        }
    });
    // The straight edges reach one pixel past the centres; together with the side edges they cover
    // the axis points that WalkCorner leaves out.
    for (const int y : {box.top, box.bottom})
        DrawRectangle(centres.left - 1, y, centres.right + 1, y, colour);
    for (const int x : {box.left, box.right})
        DrawRectangle(x, centres.top, x, centres.bottom, colour);
}

} // namespace

void DrawBox(int x1, int y1, int x2, int y2, int border_width, int colour, int fill)
{
    const Rect box = Rect::Between(x1, y1, x2, y2);
    // At most one less than the shorter side: a box from 0 to 3 across gets a border of 3 at most,
    // and a box one pixel wide gets none.
    const int width = std::max(std::min({border_width, box.right - box.left, box.bottom - box.top}), 0);
    if (width > 0)
        DrawBorder(box, width, colour);
    if (fill >= 0)
        FillRect(Inset(box, width), fill);
}

void DrawRBox(int x1, int y1, int x2, int y2, int radius, int colour, int fill)
{
    const Rect box = Rect::Between(x1, y1, x2, y2);
    // Halving the extents keeps the centres from crossing: a side from 0 to 9 allows a radius of
    // 4, with centres at 4 and 5.
    radius = std::min({radius, (box.right - box.left) / 2, (box.bottom - box.top) / 2});
    if (radius < 1) {
        if (fill >= 0)
            FillRect(Inset(box, 1), fill);
        DrawBorder(box, 1, colour);
    } else {
        if (fill >= 0)
            FillRounded(box, Inset(box, radius), radius, fill);
        // Must follow the fill, which also paints part of the top and bottom rows that belong to
        // the outline.
        OutlineRounded(box, Inset(box, radius), radius, colour);
    }
    AutoRefresh();
}

} // namespace fw
