#include "firmware/graphics/shapes/polygon_fill.h"

#include "firmware/graphics/scratch.h"
#include "firmware/graphics/shapes/shapes.h"
#include "firmware/graphics/shapes/stepping.h"

namespace fw {
namespace {

struct Edge {
    float x1;
    float y1;
    float x2;
    float y2;

    // An edge has its lower end but not its upper one, so two that meet in passing cross the row once.
    bool Crosses(float y) const { return (y1 < y && y <= y2) || (y2 < y && y <= y1); }
    float CrossingAt(float y) const { return x1 + (y - y1) * (x2 - x1) / (y2 - y1); }
};

int pen_colour;
int fill_colour;

Edge EdgeFrom(int vertex)
{
    const int next = (vertex + 1) % main_fill_poly_vertex_count;
    return {main_fill_polyX[vertex], main_fill_polyY[vertex], main_fill_polyX[next], main_fill_polyY[next]};
}

void FillRow(int y, std::span<int> crossings)
{
    size_t count = 0;
    for (int vertex = 0; vertex < main_fill_poly_vertex_count; ++vertex) {
        const Edge edge = EdgeFrom(vertex);
        if (edge.Crosses(static_cast<float>(y)))
            crossings[count++] = TruncateToInt(edge.CrossingAt(static_cast<float>(y)));
    }
    std::ranges::sort(crossings.first(count));
    // A driver would move a run beyond an edge onto that edge.
    for (size_t i = 0; i + 1 < count; i += 2) {
        if (crossings[i] < crossings[i + 1] && crossings[i + 1] >= 0 && crossings[i] + int64_t{1} < HRes)
            DrawRectangle(crossings[i] + 1, y, crossings[i + 1], y, fill_colour);
    }
}

} // namespace

float* main_fill_polyX;
float* main_fill_polyY;
int main_fill_poly_vertex_count;

void fill_set_pen_color(int colour)
{
    pen_colour = colour;
}

void fill_set_fill_color(int colour)
{
    fill_colour = colour;
}

void fill_begin_fill()
{
    main_fill_poly_vertex_count = 0;
}

void fill_add_vertex(float x, float y)
{
    main_fill_polyX[main_fill_poly_vertex_count] = x;
    main_fill_polyY[main_fill_poly_vertex_count] = y;
    ++main_fill_poly_vertex_count;
}

void fill_end_fill(int top, int bottom)
{
    // Only the rows of the display are worked out, whatever the corners.
    const std::span<int> crossings = TakeScratch<int>(main_fill_poly_vertex_count);
    for (int y = std::max(top, 0); y < std::min<int>(bottom, VRes); ++y)
        FillRow(y, crossings);
    ReleaseScratch(crossings);

    const auto nearest = [](float value) { return TruncateToInt(value + 0.5f); };
    for (int vertex = 0; vertex < main_fill_poly_vertex_count; ++vertex) {
        const Edge edge = EdgeFrom(vertex);
        DrawLine(nearest(edge.x1), nearest(edge.y1), nearest(edge.x2), nearest(edge.y2), 1, pen_colour);
    }
}

} // namespace fw
