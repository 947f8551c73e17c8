// The scan-line filler for polygons of any shape (even-odd rule), used by POLYGON, TURTLE and DRAW3D.
#pragma once

namespace fw {

// The vertices, in blocks that the caller provides. Each is joined to the next, and the last to the first.
extern float* main_fill_polyX;
extern float* main_fill_polyY;
extern int main_fill_poly_vertex_count;

void fill_set_pen_color(int colour);
void fill_set_fill_color(int colour);

// Empties the vertex list.
void fill_begin_fill();
void fill_add_vertex(float x, float y);

// Fills the rows from `top` to just above `bottom`, then draws the edges with the pen.
void fill_end_fill(int top, int bottom);

} // namespace fw
