// POLYGON and LINE GRAPH.
#include "firmware/graphics/scratch.h"
#include "firmware/graphics/shapes/polygon_fill.h"
#include "firmware/graphics/shapes/shapes.h"
#include "firmware/graphics/statements/shape_arguments.h"
#include "firmware/graphics/statements/statement_forms.h"
#include "firmware/interpreter/basic.h"

namespace fw {
namespace {

// Draws polygons and open polylines from a pair of coordinate arrays. The first argument of a
// polygon statement picks the path: a number gives one ring, while an array of counts gives
// several rings lying one after another in the same two arrays. Both paths describe the vertices
// with an Outline and hand it to DrawPolygon, which chooses between plain edges, triangles and a
// scan-line fill. A polyline goes from its Outline straight to the edge drawing.
constexpr int kMostVertices = 9999;

// A stretch of the two coordinate arrays.
struct Outline {
    Series x;
    Series y;
    // Offset of the ring's first vertex in both arrays; it moves on when several polygons share
    // them.
    int first;
    int count;

    // The list is a ring.
    Point operator[](int i) const { return {x[first + i % count], y[first + i % count]}; }
};

bool IsVertexCount(int64_t count)
{
    return count >= 3 && count <= kMostVertices;
}

// An empty result means the argument is no numeric array, which callers use to treat it as an
// expression instead.
std::optional<NumberArray> GetRow(Text argument)
{
    const std::optional<NumberArray> array = getargaddress(argument);
    if (array && array->rank > 1)
        StandardError(Err::InvalidVariable);
    return array;
}

// `count` 0 takes all of the x array.
Outline GetOutline(Text x_argument, Text y_argument, int count)
{
    // The lambda changes `count`, so x must be fetched before y. With count 0 and an x array of 5,
    // the count becomes 5 and a y array of 4 is then refused. Longer arrays are accepted.
    const auto get = [&](Text argument, const char* message) {
        const std::optional<NumberArray> array = GetRow(argument);
        if (!array || array->count < count)
            error(message, array ? array->count : 1);
        count = count == 0 ? array->count : count;
        return *array;
    };
    const NumberArray x = get(x_argument, "X Dimensions %");
    const NumberArray y = get(y_argument, "Y Dimensions %");
    return {x, y, 0, count};
}

// Passing the full count closes the ring, because the last i + 1 wraps to the first vertex; one
// less leaves it open.
void DrawEdges(const Outline& outline, int edges, int colour)
{
    for (int i = 0; i < edges; ++i)
        DrawLine(outline[i].x, outline[i].y, outline[i + 1].x, outline[i + 1].y, 1, colour);
}

void FillCorners(Point a, Point b, Point c, int colour, int fill)
{
    DrawTriangle(a.x, a.y, b.x, b.y, c.x, c.y, colour, fill);
}

// Compares the sign of the cross product at the four corners. The square (0,0), (4,0), (4,4),
// (0,4) gives 16 at each, so it is convex. Moving the third vertex to (1,1) gives 4 and then -8,
// so it is not. Straight corners give 0 and count for neither side.
bool IsConvexQuadrilateral(const Outline& outline)
{
    bool turns_left = false;
    bool turns_right = false;
    for (int i = 0; i < 4; ++i) {
        const auto [ax, ay] = outline[i];
        const auto [bx, by] = outline[i + 1];
        const auto [cx, cy] = outline[i + 2];
        // The factors of 1.0 move the sums into double, where large coordinates cannot overflow an
        // int.
        const double turn = (1.0 * bx - ax) * (1.0 * cy - by) - (1.0 * by - ay) * (1.0 * cx - bx);
        turns_left |= turn < 0;
        turns_right |= turn > 0;
    }
    return !(turns_left && turns_right);
}

void FillByScanLines(const Outline& outline, int colour, int fill)
{
    // One block serves both axes, x in the first half and y in the second. The fill routines reach
    // it through the global pointers, so these are set before the first vertex is added and the
    // block is released after the fill ends.
    const std::span<float> coordinates = TakeScratch<float>(2 * outline.count);
    main_fill_polyX = coordinates.data();
    main_fill_polyY = coordinates.data() + outline.count;
    fill_set_pen_color(colour);
    fill_set_fill_color(fill);
    fill_begin_fill();
    int top = INT32_MAX;
    int bottom = INT32_MIN;
    for (int i = 0; i < outline.count; ++i) {
        fill_add_vertex(static_cast<float>(outline[i].x), static_cast<float>(outline[i].y));
        top = std::min(top, outline[i].y);
        bottom = std::max(bottom, outline[i].y);
    }
    fill_end_fill(top, bottom);
    ReleaseScratch(coordinates);
}

// The outline is taken by value: dropping a repeated closing vertex here must not alter the count
// by which DrawManyPolygons steps to the next ring.
void DrawPolygon(Outline outline, int colour, int fill)
{
    if (fill == kNoColour)
        return DrawEdges(outline, outline.count, colour);
    if (outline.count > 1 && outline[outline.count - 1] == outline[0])
        --outline.count;
    // Dropping the closing vertex can leave two vertices; the ring index then makes the third
    // corner the first one again.
    if (outline.count <= 3) {
        FillCorners(outline[0], outline[1], outline[2], colour, fill);
    } else if (outline.count == 4 && IsConvexQuadrilateral(outline)) {
        // Both halves are drawn with the fill as their edge colour, so the shared diagonal does
        // not show. The real outline goes on top afterwards.
        FillCorners(outline[0], outline[1], outline[2], fill, fill);
        FillCorners(outline[0], outline[2], outline[3], fill, fill);
        if (colour != fill)
            DrawEdges(outline, outline.count, colour);
    } else {
        FillByScanLines(outline, colour, fill);
    }
}

// POLYGON count, x(), y() [, colour [, fill]]
void DrawOnePolygon(const Arguments& args)
{
    const int64_t count = args.Int(0);
    if (count != 0 && !IsVertexCount(count))
        error("Invalid number of vertices");
    const Outline outline = GetOutline(args[1], args[2], static_cast<int>(count));
    const auto colour = static_cast<int>(args.Int(3, 0, kWhite, gui_fcolour));
    DrawPolygon(outline, colour, static_cast<int>(args.Int(4, 0, kWhite, kNoColour)));
}

// An array with a colour for each polygon, or an expression that is evaluated for each.
class PolygonColours {
public:
    PolygonColours(Text argument, int polygons, int absent, const char* too_short)
        : argument_(argument), array_(GetRow(argument)), absent_(absent)
    {
        if (!array_)
            return;
        if (array_->stride != sizeof(double))
            StandardError(Err::MemberArray);
        if (array_->count < polygons)
            error(too_short);
        // Array colours are checked before the first polygon is drawn, so a bad one does not leave
        // half a picture.
        CheckElements(*array_, polygons, kColourLimits);
    }

    int operator[](int polygon) const
    {
        if (array_)
            return Series(*array_)[polygon];
        return *argument_ ? static_cast<int>(getint(argument_, 0, kWhite)) : absent_;
    }

private:
    Text argument_;
    std::optional<NumberArray> array_;
    int absent_;
};

// POLYGON counts(), x(), y() [, colour [, fill]]; a count of 0 ends the list
void DrawManyPolygons(const Arguments& args, const NumberArray& count_array)
{
    const Series counts = count_array;
    int polygons = 0;
    int64_t vertices = 0;
    // Counts of 3, 4, 0, 5 give two polygons and seven vertices; what follows the 0 is not read.
    for (; polygons < count_array.count && counts[polygons] != 0; ++polygons) {
        if (!IsVertexCount(counts[polygons]))
            error("Invalid number of vertices, polygon %", polygons);
        vertices += counts[polygons];
    }
    if (polygons == 0)
        return;
    // The sum is capped before narrowing, since a wrapped value could pass the array size check.
    Outline outline = GetOutline(args[1], args[2], static_cast<int>(std::min<int64_t>(vertices, INT32_MAX)));
    const PolygonColours colours(args[3], polygons, gui_fcolour, "Foreground colour Dimensions");
    const PolygonColours fills(args[4], polygons, kNoColour, "Background colour Dimensions");
    for (int polygon = 0; polygon < polygons; ++polygon) {
        outline.count = counts[polygon];
        // Read in a statement of its own, so the foreground expression is evaluated before the
        // fill; C++ leaves the order of call arguments open.
        const int colour = colours[polygon];
        DrawPolygon(outline, colour, fills[polygon]);
        outline.first += outline.count;
    }
}

} // namespace

void cmd_polygon()
{
    CheckDisplay();
    const Arguments args(cmdline, 3, 5);
    if (const std::optional<NumberArray> counts = GetRow(args[0]))
        DrawManyPolygons(args, *counts);
    else
        DrawOnePolygon(args);
    AutoRefresh();
}

// LINE GRAPH x(), y() [, colour]
void DrawPolyline(Text text)
{
    const Arguments args(text, 2, 3);
    const Outline outline = GetOutline(args[0], args[1], 0);
    DrawEdges(outline, outline.count - 1, static_cast<int>(args.Int(2, 0, kWhite, gui_fcolour)));
}

} // namespace fw
