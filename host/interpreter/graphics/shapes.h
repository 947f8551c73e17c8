// Lines, ovals, arcs and polygons on a picture, without smoothing. The work is bounded by the picture's size, however
// large the shape.
#pragma once

#include "common/graphics/scan_fill.h"
#include "host/devices/models/display/picture.h"

#include <optional>

namespace host {

using common::Vertex;

// Both ends are drawn. The thickness is centred on the line, across its longer direction.
void DrawLine(Picture& picture, Vertex from, Vertex to, Pixel colour, int64_t thickness = 1);

// The border lies inside the box.
void DrawBoxBorder(Picture& picture, const Area& box, int64_t thickness, Pixel colour);

// Four quarters of an ellipse whose centres are the corners of `centres`: an ellipse or a rounded box.
struct Oval {
    Area centres;
    int64_t radius_x;
    int64_t radius_y;

    static Oval Ellipse(Vertex centre, int64_t radius_x, int64_t radius_y);
    static Oval RoundedBox(const Area& box, int64_t radius);
};

void FillOval(Picture& picture, const Oval& oval, Pixel colour);

// From the outline of `outer` to that of `inner`, both included; the two are the same for a thin line.
void DrawOvalRing(Picture& picture, const Oval& outer, const Oval& inner, Pixel colour);

// Degrees run clockwise from twelve o'clock. Equal angles give the whole ring.
void DrawArc(Picture& picture, Vertex centre, int64_t inner_radius, int64_t outer_radius, double start, double end,
             Pixel colour);

void FillPolygonArea(Picture& picture, std::span<const Vertex> vertices, Pixel colour);
void DrawPolygonOutline(Picture& picture, std::span<const Vertex> vertices, Pixel colour);

// Fills the run of pixels around the seed that have the seed's colour, or, with a border, any other colour than that.
void FloodFill(Picture& picture, Vertex seed, Pixel colour, std::optional<Pixel> border);

} // namespace host
