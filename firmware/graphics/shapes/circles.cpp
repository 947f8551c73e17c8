// Circles, ellipses, thick rings and arcs. An ellipse is a circle whose horizontal distances are stretched.
#include "firmware/graphics/scratch.h"
#include "firmware/graphics/shapes/shapes.h"
#include "firmware/graphics/shapes/stepping.h"

#include <algorithm>
#include <array>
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

// The midpoint walk over an eighth of a circle reaches (near, far) with its deviation at
// (near + 1)^2 + far^2 - far - radius^2, and keeps `far` while that is below 0. So `far` for any `near` is the largest
// whose midpoint row lies inside the circle: (2 far - 1)^2 < 4 radius^2 + 1 - 4 near^2.
int FarAt(int radius, int64_t near)
{
    const __int128 limit = __int128{4} * radius * radius + 1 - __int128{4} * near * near;
    if (limit <= 1)
        return 0;
    auto root = static_cast<__int128>(std::sqrt(static_cast<long double>(limit - 1)));
    while (root * root > limit - 1)
        --root;
    while ((root + 1) * (root + 1) <= limit - 1)
        ++root;
    return static_cast<int>((root + 1) / 2);
}

// The first of the steps 0 to `end` for which `holds` is true, or `end` + 1; `holds` turns true once and stays so.
template <typename Test>
int64_t FirstStepWhere(int64_t end, Test holds)
{
    int64_t low = 0;
    int64_t high = end + 1;
    while (low < high) {
        const int64_t middle = low + (high - low) / 2;
        if (holds(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// The last step of the walk: `near` no further than `far`.
int64_t LastNear(int radius)
{
    return FirstStepWhere(std::max(radius, 0), [&](int64_t near) { return near > FarAt(radius, near); }) - 1;
}

struct NearRange {
    int64_t first;
    int64_t last;
};

// The steps whose rows, `near` or `far` above or below the centre, can lie on the display: a huge circle has billions
// of steps, and only a few of them touch it.
std::array<NearRange, 4> ShownSteps(int centre_y, int radius, int64_t last_near)
{
    // The distances from the centre that rows of the display have, above it and below it.
    const NearRange distances[] = {{int64_t{centre_y} - (VRes - 1), centre_y},
                                   {-int64_t{centre_y}, VRes - 1 - int64_t{centre_y}}};
    std::array<NearRange, 4> ranges{};
    for (int i = 0; i < 2; ++i) {
        const auto [closest, furthest] = distances[i];
        ranges[i] = {std::max<int64_t>(closest, 0), std::min(furthest, last_near)};
        // `far` only falls as `near` rises.
        const auto first_with_far_at_most = [&](int64_t most) {
            return FirstStepWhere(last_near, [&](int64_t near) { return FarAt(radius, near) <= most; });
        };
        ranges[2 + i] = furthest < 0
                            ? NearRange{0, -1}
                            : NearRange{first_with_far_at_most(furthest), first_with_far_at_most(closest - 1) - 1};
    }
    std::ranges::sort(ranges, {}, &NearRange::first);
    return ranges;
}

// The midpoint walk over an eighth of a circle: `visit(near, far)` with `near` rising from 0 until it passes `far`,
// leaving out the steps that cannot show on the display. A visit whose `near` does not follow the last one's comes
// after such a gap.
template <typename Visit>
void WalkOctant(int centre_y, int radius, Visit visit)
{
    const int64_t last_near = LastNear(radius);
    int64_t next = 0;
    for (const auto [first, last] : ShownSteps(centre_y, radius, last_near)) {
        auto near = static_cast<int>(std::max(first, next));
        if (near > last)
            continue;
        int far = FarAt(radius, near);
        int64_t deviation =
            (int64_t{near} + 1) * (int64_t{near} + 1) + int64_t{far} * far - far - int64_t{radius} * radius;
        for (; near <= last; ++near) {
            visit(near, far);
            if (deviation < 0)
                deviation += 2 * int64_t{near} + 3;
            else
                deviation += 2 * (int64_t{near} - far--) + 5;
        }
        next = last + 1;
    }
}

// A run of one row, left out where it misses the display, which would move it onto its edge.
void DrawShownRun(int64_t x1, int64_t x2, int64_t y, int colour)
{
    if (y < 0 || y >= VRes || std::max(x1, x2) < 0 || std::min(x1, x2) >= HRes)
        return;
    const auto clamp = [](int64_t x) { return static_cast<int>(std::clamp<int64_t>(x, -1, HRes)); };
    DrawRectangle(clamp(x1), static_cast<int>(y), clamp(x2), static_cast<int>(y), colour);
}

// Draws in one colour about a centre, with the ellipse's symmetries.
struct MirrorPen {
    Point centre;
    int colour;

    void Across(int half_width, int dy) const
    {
        for (const int64_t y : {int64_t{centre.y} + dy, int64_t{centre.y} - dy})
            DrawShownRun(int64_t{centre.x} - half_width, int64_t{centre.x} + half_width, y, colour);
    }

    void Spans(int from_dx, int to_dx, int dy) const
    {
        for (const int64_t y : {int64_t{centre.y} + dy, int64_t{centre.y} - dy}) {
            DrawShownRun(int64_t{centre.x} + from_dx, int64_t{centre.x} + to_dx, y, colour);
            DrawShownRun(int64_t{centre.x} - to_dx, int64_t{centre.x} - from_dx, y, colour);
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
    WalkOctant(pen.centre.y, radius, [&](int near, int far) {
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
    int64_t last_near = 0;
    const auto remember = [&](int64_t near, int far) {
        last_near = near;
        last_near_dx = stretch(static_cast<int>(near));
        last_far_dx = stretch(far);
        last_far = far;
    };
    WalkOctant(pen.centre.y, radius, [&](int near, int far) {
        if (near > last_near + 1)
            remember(near - 1, FarAt(radius, near - 1));
        pen.Spans(last_near_dx, stretch(near), far);
        pen.Spans(stretch(far), last_far_dx, near);
        remember(near, far);
    });
    if (const int64_t end = LastNear(radius); end != last_near)
        remember(end, FarAt(radius, end));
    pen.Spans(last_near_dx, last_far_dx, last_far);
}

void OutlineEllipse(const MirrorPen& pen, int radius, Stretch stretch)
{
    if (stretch.Widens()) {
        OutlineWideEllipse(pen, radius, stretch);
        return;
    }
    WalkOctant(pen.centre.y, radius, [&](int near, int far) {
        pen.Pixels(stretch(near), far);
        pen.Pixels(stretch(far), near);
    });
}

// For each distance from the middle row, how far the filled ellipse reaches sideways; -1 where it has no pixels.
// Only the rows that lie on the display are measured.
void MeasureRows(int centre_y, int radius, Stretch stretch, std::span<int> half_widths)
{
    std::ranges::fill(half_widths, -1);
    if (radius < 0)
        return;
    WalkOctant(centre_y, radius, [&](int near, int far) {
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
    MeasureRows(centre.y, outer_radius, outer_stretch, outer);
    MeasureRows(centre.y, inner_radius, inner_stretch, inner);
    const int64_t first_dy = std::max(-int64_t{outer_radius}, -int64_t{centre.y});
    const int64_t last_dy = std::min(int64_t{outer_radius}, int64_t{VRes} - 1 - centre.y);
    for (int64_t dy = first_dy; dy <= last_dy; ++dy) {
        const int64_t y = centre.y + dy;
        const int64_t reach = outer[std::abs(dy)];
        const int64_t hole = inner[std::abs(dy)];
        if (hole >= reach)
            continue;
        if (hole < 0) {
            DrawShownRun(centre.x - reach, centre.x + reach, y, colour);
        } else {
            DrawShownRun(centre.x - reach, centre.x - hole - 1, y, colour);
            DrawShownRun(centre.x + hole + 1, centre.x + reach, y, colour);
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
    // Only the part on the display is looked at, so that huge radii cost no more than small ones.
    const auto draw_runs = [&](int64_t first_dx, int64_t last_dx, int64_t dy) {
        first_dx = std::max(first_dx, -int64_t{x});
        last_dx = std::min(last_dx, int64_t{HRes} - 1 - x);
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
    const int64_t first_dy = std::max(-int64_t{outer_radius}, -int64_t{y});
    const int64_t last_dy = std::min(int64_t{outer_radius}, int64_t{VRes} - 1 - y);
    for (int64_t dy = first_dy; dy <= last_dy; ++dy) {
        const int outer = HalfChord(outer_radius, dy);
        const int inner = HalfChord(inner_radius, dy);
        draw_runs(-outer, -inner, dy);
        draw_runs(inner, outer, dy);
        AllowBreak(steps++);
    }
    AutoRefresh();
}

} // namespace fw
