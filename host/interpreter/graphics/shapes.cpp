/*
 * Turns shapes into pixel runs and plots on a Picture, cutting long loops to the picture's edges
 * first. Lines go through WalkLine, and DrawPolygonOutline reuses DrawLine for each edge. Ovals
 * are handled row by row: RowsOn picks the visible rows, ReachOnRow gives the half width and RowOf
 * makes the run, which FillOval paints whole and DrawOvalRing paints without its hole. Arcs test
 * each pixel of their bounding box, and FloodFill works from a stack of seeds. Nothing is kept
 * between calls except the pixels themselves.
 */
#include "host/interpreter/graphics/shapes.h"

#include <cmath>
#include <numbers>

namespace host {
namespace {

constexpr double kFullTurn = 360;

// Calls plot(along, across) for the line's pixels with 0 <= along < limit. The line is longer along x than along y.
// This is Bresenham's line in closed form, so that it can start at the picture's edge.
template <typename Plot>
void WalkLine(Vertex from, Vertex to, int64_t limit, Plot plot)
{
    const int64_t length = std::abs(to.x - from.x);
    const int64_t rise = std::abs(to.y - from.y);
    // Cutting both ends to the picture here keeps the loop no longer than `limit`, even for a line
    // that runs far outside.
    const int64_t last = std::min(std::max(from.x, to.x), limit - 1);
    for (int64_t along = std::max<int64_t>(std::min(from.x, to.x), 0); along <= last; ++along) {
        // Rounds distance * rise / length to the nearest whole number, halves upwards: with length
        // 4 and rise 2, one step along gives (4 + 4) / 8 = 1. The product is formed in 128 bits
        // because two large spans can overflow 64. A length of 0 is a single point and must not
        // reach the division.
        const int64_t risen = length == 0 ? 0 : (__int128{2} * std::abs(along - from.x) * rise + length) / (2 * length);
        plot(along, from.y + (to.y > from.y ? risen : -risen));
    }
}

// How far the oval reaches beyond its centres on a row; negative for a row that it does not touch.
int64_t ReachOnRow(const Oval& oval, int64_t y)
{
    // Is 0 for the rows between the upper and lower centres, where the oval has its full width.
    const int64_t beyond = std::max({oval.centres.y - y, y - (oval.centres.Bottom() - 1), int64_t{0}});
    // So far below zero that RowOf makes a negative width, which counts as an empty row.
    if (beyond > oval.radius_y)
        return -kCoordinateLimit;
    // The extra half pixel keeps the outermost rows from shrinking to a point. With both radii 10,
    // the top row has a reach of 3 and is 7 pixels wide; the middle row has a reach of 10.
    const double height = beyond / (oval.radius_y + 0.5);
    return static_cast<int64_t>((oval.radius_x + 0.5) * std::sqrt(1 - height * height));
}

// The part of a row that lies so far beyond the centres.
Area RowOf(const Oval& oval, int64_t y, int64_t reach)
{
    return {oval.centres.x - reach, y, oval.centres.width + 2 * reach, 1};
}

Area RowsOn(const Picture& picture, const Oval& oval)
{
    // Only the rows of the result matter. The column at 0, one pixel wide, just lets Within() do
    // the cutting whatever the oval's x is.
    return Area{0, oval.centres.y - oval.radius_y, 1, oval.centres.height + 2 * oval.radius_y}.Within(picture.Bounds());
}

double PositiveDegrees(double degrees)
{
    // std::fmod keeps the sign of its argument: -90 stays -90 and becomes 270 below, while 450
    // becomes 90.
    const double turned = std::fmod(degrees, kFullTurn);
    return turned < 0 ? turned + kFullTurn : turned;
}

} // namespace

void DrawLine(Picture& picture, Vertex from, Vertex to, Pixel colour, int64_t thickness)
{
    // An odd thickness is symmetric; an even one has its extra pixel on the lower side: 2 covers
    // the line and the pixel before it.
    const int64_t back = thickness / 2;
    // WalkLine needs the longer direction first, so a steep line is walked with x and y swapped
    // and the callback swaps them back.
    if (std::abs(to.y - from.y) > std::abs(to.x - from.x)) {
        WalkLine({from.y, from.x}, {to.y, to.x}, picture.Height(), [&](int64_t y, int64_t x) {
            picture.Fill({x - back, y, thickness, 1}, colour);
        });
    } else {
        WalkLine(from, to, picture.Width(), [&](int64_t x, int64_t y) {
            picture.Fill({x, y - back, 1, thickness}, colour);
        });
    }
}

void DrawBoxBorder(Picture& picture, const Area& box, int64_t thickness, Pixel colour)
{
    // A border thicker than the box is cut to its size, so the strips cannot reach outside.
    const int64_t across = std::min(thickness, box.width);
    const int64_t down = std::min(thickness, box.height);
    picture.Fill({box.x, box.y, box.width, down}, colour);
    picture.Fill({box.x, box.Bottom() - down, box.width, down}, colour);
    picture.Fill({box.x, box.y, across, box.height}, colour);
    picture.Fill({box.Right() - across, box.y, across, box.height}, colour);
}

Oval Oval::Ellipse(Vertex centre, int64_t radius_x, int64_t radius_y)
{
    // A single centre pixel makes all four quarters meet. The horizontal radius can be negative
    // after a negative aspect, so its sign is dropped.
    return {{centre.x, centre.y, 1, 1}, std::abs(radius_x), radius_y};
}

Oval Oval::RoundedBox(const Area& box, int64_t radius)
{
    // Leaves at least one pixel between the corners: a width of 20 allows a radius of 9 at most,
    // with 2 columns of centres.
    const int64_t x = std::clamp<int64_t>(radius, 0, (box.width - 1) / 2);
    const int64_t y = std::clamp<int64_t>(radius, 0, (box.height - 1) / 2);
    return {{box.x + x, box.y + y, box.width - 2 * x, box.height - 2 * y}, x, y};
}

void FillOval(Picture& picture, const Oval& oval, Pixel colour)
{
    const Area rows = RowsOn(picture, oval);
    for (int64_t y = rows.y; y < rows.Bottom(); ++y)
        picture.Fill(RowOf(oval, y, ReachOnRow(oval, y)), colour);
}

void DrawOvalRing(Picture& picture, const Oval& outer, const Oval& inner, Pixel colour)
{
    const Area rows = RowsOn(picture, outer);
    for (int64_t y = rows.y; y < rows.Bottom(); ++y) {
        const Area whole = RowOf(outer, y, ReachOnRow(outer, y));
        // The hole is made of the pixels whose four neighbours all belong to the inner oval.
        const Area hole =
            RowOf(inner, y, std::min({ReachOnRow(inner, y - 1), ReachOnRow(inner, y) - 1, ReachOnRow(inner, y + 1)}));
        // Happens on rows near the top and bottom, which are painted in full. On the middle row of
        // a thin circle of radius 10 the hole reaches 9, leaving one pixel on either side.
        if (hole.IsEmpty()) {
            picture.Fill(whole, colour);
        } else {
            picture.Fill({whole.x, y, hole.x - whole.x, 1}, colour);
            picture.Fill({hole.Right(), y, whole.Right() - hole.Right(), 1}, colour);
        }
    }
}

void DrawArc(Picture& picture, Vertex centre, int64_t inner_radius, int64_t outer_radius, double start, double end,
             Pixel colour)
{
    constexpr double kSlack = 1e-9; // keeps the pixels that lie exactly on an end
    const double turned = PositiveDegrees(end - start);
    // From 350 to 10 the sweep is 20 degrees. From 0 to 360 it would come out as 0, so that case
    // and equal angles become a full turn.
    const double sweep = end - start >= kFullTurn || turned == 0 ? kFullTurn : turned;
    const double first = PositiveDegrees(start) - kSlack;

    const Area box =
        Area{centre.x - outer_radius, centre.y - outer_radius, 2 * outer_radius + 1, 2 * outer_radius + 1}.Within(
            picture.Bounds());
    for (int64_t y = box.y; y < box.Bottom(); ++y) {
        for (int64_t x = box.x; x < box.Right(); ++x) {
            // Passing these to std::atan2 as (right, up) makes 0 point upwards and angles grow
            // clockwise. `up` is reversed because y grows downwards.
            const double right = x - centre.x;
            const double up = centre.y - y;
            const double distance = std::sqrt(right * right + up * up);
            // Half a pixel on each side makes equal radii give a closed ring. The start was moved
            // back by kSlack, so the sweep needs it twice to gain as much at the end.
            if (distance >= inner_radius - 0.5 && distance < outer_radius + 0.5 &&
                PositiveDegrees(std::atan2(right, up) * 180 / std::numbers::pi - first) <= sweep + 2 * kSlack)
                picture.Plot(x, y, colour);
        }
    }
}

void FillPolygonArea(Picture& picture, std::span<const Vertex> vertices, Pixel colour)
{
    std::vector<int64_t> crossings(vertices.size());
    common::ScanPolygon(vertices, 0, picture.Height() - 1, crossings,
                        [&](int64_t x1, int64_t x2, int64_t y) { picture.Fill(Area::Between(x1, y, x2, y), colour); });
}

void DrawPolygonOutline(Picture& picture, std::span<const Vertex> vertices, Pixel colour)
{
    // The remainder joins the last vertex to the first, so callers need not repeat it.
    for (size_t i = 0; i < vertices.size(); ++i)
        DrawLine(picture, vertices[i], vertices[(i + 1) % vertices.size()], colour);
}

void FloodFill(Picture& picture, Vertex seed, Pixel colour, std::optional<Pixel> border)
{
    const Pixel old = picture.At(seed.x, seed.y);
    // Without a border, a seed that already has the new colour leaves nothing to do. With one, a
    // seed on the border itself fills nothing.
    if (old == border.value_or(colour))
        return;

    // Needed with a border: a painted pixel still differs from the border colour, so without this
    // record it would count as open for ever.
    std::vector<bool> filled(picture.Pixels().size());
    // Holds() must come first, as it guards the index into `filled` and the pixel reads.
    const auto is_open = [&](int64_t x, int64_t y) {
        return picture.Holds(x, y) && !filled[y * picture.Width() + x] &&
               (border ? picture.At(x, y) != *border : picture.At(x, y) == old);
    };
    for (std::vector<Vertex> seeds{seed}; !seeds.empty();) {
        auto [x, y] = seeds.back();
        seeds.pop_back();
        // A seed can be reached by another run after it was pushed, so it is tested again.
        if (!is_open(x, y))
            continue;
        while (is_open(x - 1, y))
            --x;
        for (const int64_t left = x; is_open(x, y); ++x) {
            picture.Plot(x, y, colour);
            filled[y * picture.Width() + x] = true;
            for (const int64_t row : {y - 1, y + 1}) {
                // Pushes one seed for each open stretch in the neighbouring row, at its first
                // pixel under this run. If the stretch goes on further left, the walk to the left
                // finds the rest.
                if (is_open(x, row) && (x == left || !is_open(x - 1, row)))
                    seeds.push_back({x, row});
            }
        }
    }
}

} // namespace host
