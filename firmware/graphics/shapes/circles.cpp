// Circles, ellipses, thick rings and arcs. An ellipse is a circle whose horizontal distances are stretched.
#include "firmware/graphics/scratch.h"
#include "firmware/graphics/shapes/shapes.h"
#include "firmware/graphics/shapes/stepping.h"

#include <cmath>

namespace fw {
namespace {

// The aspect ratio in fixed point with 10 fraction bits.
class Stretch {
public:
    explicit Stretch(double aspect) : factor_(TruncateToInt(aspect * kUnit)) {}

    int operator()(int distance) const { return static_cast<int>(int64_t{distance} * factor_ >> kFractionBits); }
    bool Widens() const { return factor_ > kUnit; }

private:
    static constexpr int kFractionBits = 10;
    static constexpr int kUnit = 1 << kFractionBits;

    int factor_;
};

// The midpoint walk over an eighth of a circle: `visit(near, far)` with `near` rising from 0 until it passes `far`.
template <typename Visit>
void WalkOctant(int radius, Visit visit)
{
    int64_t deviation = 1 - int64_t{radius};
    int near = 0;
    int far = radius;
    do {
        visit(near, far);
        if (deviation < 0)
            deviation += 2 * int64_t{near} + 3;
        else
            deviation += 2 * (int64_t{near} - far--) + 5;
        AllowBreak(near);
    } while (++near <= far);
}

// Draws in one colour about a centre, with the ellipse's symmetries.
struct MirrorPen {
    Point centre;
    int colour;

    void Across(int half_width, int dy) const
    {
        for (const int y : {centre.y + dy, centre.y - dy})
            DrawRectangle(centre.x - half_width, y, centre.x + half_width, y, colour);
    }

    void Spans(int from_dx, int to_dx, int dy) const
    {
        for (const int y : {centre.y + dy, centre.y - dy}) {
            DrawRectangle(centre.x + from_dx, y, centre.x + to_dx, y, colour);
            DrawRectangle(centre.x - to_dx, y, centre.x - from_dx, y, colour);
        }
    }

    void Pixels(int dx, int dy) const
    {
        for (const int y : {centre.y + dy, centre.y - dy}) {
            DrawPixel(centre.x + dx, y, colour);
            DrawPixel(centre.x - dx, y, colour);
        }
    }
};

void FillEllipse(const MirrorPen& pen, int radius, Stretch stretch)
{
    if (radius <= 0)
        return;
    WalkOctant(radius, [&](int near, int far) {
        pen.Across(stretch(near), far);
        pen.Across(stretch(far), near);
    });
}

// Stretching would pull single pixels apart, so each step reaches back to the one before.
void OutlineWideEllipse(const MirrorPen& pen, int radius, Stretch stretch)
{
    int last_near_dx = 0;
    int last_far_dx = stretch(radius);
    int last_far = radius;
    WalkOctant(radius, [&](int near, int far) {
        pen.Spans(last_near_dx, stretch(near), far);
        pen.Spans(stretch(far), last_far_dx, near);
        last_near_dx = stretch(near);
        last_far_dx = stretch(far);
        last_far = far;
    });
    pen.Spans(last_near_dx, last_far_dx, last_far);
}

void OutlineEllipse(const MirrorPen& pen, int radius, Stretch stretch)
{
    if (stretch.Widens()) {
        OutlineWideEllipse(pen, radius, stretch);
        return;
    }
    WalkOctant(radius, [&](int near, int far) {
        pen.Pixels(stretch(near), far);
        pen.Pixels(stretch(far), near);
    });
}

// For each distance from the middle row, how far the filled ellipse reaches sideways; -1 where it has no pixels.
void MeasureRows(int radius, Stretch stretch, std::span<int> half_widths)
{
    std::ranges::fill(half_widths, -1);
    if (radius < 0)
        return;
    WalkOctant(radius, [&](int near, int far) {
        half_widths[far] = std::max(half_widths[far], stretch(near));
        half_widths[near] = std::max(half_widths[near], stretch(far));
    });
}

void DrawCircleRingLineByLine(Point centre, int inner_radius, int outer_radius, int colour, Stretch outer_stretch,
                              Stretch inner_stretch)
{
    if (outer_radius < 0)
        return;
    const size_t rows = static_cast<size_t>(outer_radius) + 1;
    const std::span<int> tables = TakeScratch<int>(2 * rows);
    const std::span<int> outer = tables.first(rows);
    const std::span<int> inner = tables.last(rows);
    MeasureRows(outer_radius, outer_stretch, outer);
    MeasureRows(inner_radius, inner_stretch, inner);
    for (int dy = -outer_radius; dy <= outer_radius; ++dy) {
        const int y = centre.y + dy;
        const int reach = outer[std::abs(dy)];
        const int hole = inner[std::abs(dy)];
        if (hole >= reach)
            continue;
        if (hole < 0) {
            DrawRectangle(centre.x - reach, y, centre.x + reach, y, colour);
        } else {
            DrawRectangle(centre.x - reach, y, centre.x - hole - 1, y, colour);
            DrawRectangle(centre.x + hole + 1, y, centre.x + reach, y, colour);
        }
    }
    ReleaseScratch(tables);
}

void DrawRing(Point centre, int radius, int width, int colour, int fill, double aspect)
{
    // The hole has an aspect of its own, so that the ring is as thick at its sides as at its top.
    const int inner_radius = radius - width;
    const Stretch inner_stretch((radius * aspect - width) / inner_radius);
    if (fill < 0) {
        DrawCircleRingLineByLine(centre, inner_radius, radius, colour, Stretch(aspect), inner_stretch);
    } else {
        FillEllipse({centre, colour}, radius, Stretch(aspect));
        FillEllipse({centre, fill}, inner_radius, inner_stretch);
    }
}

// How far a circle reaches sideways `dy` rows from its middle.
int HalfChord(int radius, int64_t dy)
{
    const int64_t squared = int64_t{radius} * radius - dy * dy;
    return squared > 0 ? TruncateToInt(std::sqrt(static_cast<float>(squared))) : 0;
}

bool IsInSector(int64_t dx, int64_t dy, int start, int end)
{
    if (dx == 0 && dy == 0)
        return true;
    float degrees = std::atan2(static_cast<float>(dx), static_cast<float>(-dy)) * 57.29578f;
    if (degrees < 0)
        degrees += 360;
    const int whole_degrees = static_cast<int>(degrees);
    const int angle = whole_degrees < start ? whole_degrees + 360 : whole_degrees;
    return angle >= start && angle <= end;
}

} // namespace

void DrawCircle(int x, int y, int radius, int border_width, int colour, int fill, double aspect)
{
    const Point centre = {x, y};
    const Stretch stretch(aspect);
    if (border_width >= 2) {
        DrawRing(centre, radius, border_width, colour, fill, aspect);
    } else if (radius > 0) {
        for (int pass = 0; fill >= 0 && pass <= border_width; ++pass)
            FillEllipse({centre, fill}, radius - pass, stretch);
        if (border_width == 1 && fill != colour)
            OutlineEllipse({centre, colour}, radius, stretch);
    }
    AutoRefresh();
}

void DrawArc(int x, int y, int inner_radius, int outer_radius, int start, int end, int colour)
{
    int64_t steps = 0;
    const auto draw_runs = [&](int64_t first_dx, int64_t last_dx, int64_t dy) {
        for (int64_t dx = first_dx; dx <= last_dx; ++dx) {
            const int64_t run_start = dx;
            for (; dx <= last_dx && IsInSector(dx, dy, start, end); ++dx)
                AllowBreak(steps++);
            const auto row = static_cast<int>(y + dy);
            if (dx > run_start)
                DrawRectangle(static_cast<int>(x + run_start), row, static_cast<int>(x + dx - 1), row, colour);
            AllowBreak(steps++);
        }
    };
    for (int64_t dy = -int64_t{outer_radius}; dy <= outer_radius; ++dy) {
        const int outer = HalfChord(outer_radius, dy);
        const int inner = HalfChord(inner_radius, dy);
        draw_runs(-outer, -inner, dy);
        draw_runs(inner, outer, dy);
        AllowBreak(steps++);
    }
    AutoRefresh();
}

} // namespace fw
