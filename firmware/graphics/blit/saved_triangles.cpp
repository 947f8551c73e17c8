// TRIANGLE SAVE and TRIANGLE RESTORE. A saved triangle is its corners, then the pixels under it row by row.
#include "firmware/graphics/blit/blit_buffers.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/shapes/stepping.h"
#include "firmware/graphics/shapes/triangles.h"
#include "firmware/graphics/statements/statement_forms.h"
#include "firmware/interpreter/basic.h"

#include <cstring>

namespace fw {
namespace {

// Everything that drawing the triangle can touch. Its outline strays from its filling by a pixel here and there,
// differently in each direction, and the drivers move the parts of a level or upright edge that are off the display
// onto the display's edge.
EdgeTable CoveredRows(const Triangle& triangle)
{
    const auto nearest = [](int x, int y) { return ClampToDisplay(x, y, x, y); };
    const Triangle sorted = triangle.SortedFromTop();
    EdgeTable table(nearest(0, sorted.corners.front().y).top, nearest(0, sorted.corners.back().y).top);
    const auto add_line = [&](Point from, Point to) {
        const auto add = [&](int x, int y) { table.AddPixel(x, y); };
        WalkLine(from, to, DisplayArea(), add);
        if (from.x == to.x || from.y == to.y) {
            const Rect start = nearest(from.x, from.y);
            const Rect end = nearest(to.x, to.y);
            WalkLine({start.left, start.top}, {end.left, end.top}, DisplayArea(), add);
        }
    };
    if (triangle.IsDegenerate()) {
        add_line(sorted.corners.front(), sorted.corners.back());
        return table;
    }
    table.AddEdges(sorted);
    for (int i = 0; i < 3; ++i) {
        add_line(sorted.corners[i], sorted.corners[(i + 1) % 3]);
        add_line(sorted.corners[(i + 1) % 3], sorted.corners[i]);
    }
    return table;
}

// Calls `visit(row, offset of its pixels in the saved data)`, and returns the size of that data.
template <typename Visit>
size_t ForEachSavedRow(const EdgeTable& table, Visit visit)
{
    size_t offset = sizeof(Triangle);
    table.ForEachRow([&](const Rect& row) {
        const Rect visible = ClampToDisplay(row.left, row.top, row.right, row.bottom);
        visit(visible, offset);
        offset += visible.Width() * kBytesPerPixel;
    });
    return offset;
}

} // namespace

// TRIANGLE SAVE [#]n, x1, y1, x2, y2, x3, y3
void cmd_ReadTriangle(Text text)
{
    CheckDisplayCanBeRead();
    const FormArguments args(text, 7);
    BlitBufferEntry& buffer = BlitBuffer(GetBufferNumber(args[0]));
    if (buffer.data)
        error("Buffer in use");
    Triangle triangle;
    for (int i = 0; i < 3; ++i)
        triangle.corners[i] = {static_cast<int16_t>(args.Int(1 + 2 * i)), static_cast<int16_t>(args.Int(2 + 2 * i))};

    const EdgeTable table = CoveredRows(triangle);
    auto* data = GetArray<uint8_t>(static_cast<int64_t>(ForEachSavedRow(table, [](const Rect&, size_t) {})));
    buffer = {data, 0, BlitBufferEntry::kTriangleMark};
    std::memcpy(data, &triangle, sizeof triangle);
    ForEachSavedRow(table, [&](const Rect& row, size_t offset) { ReadRect(row, data + offset); });
}

// TRIANGLE RESTORE [#]n
void cmd_RestoreTriangle(Text text)
{
    CheckDisplayCanBeRead();
    BlitBufferEntry& buffer = BlitBuffer(GetBufferNumber(text));
    if (!buffer.data)
        error("Buffer not in use");
    if (buffer.height != BlitBufferEntry::kTriangleMark)
        error("Invalid buffer for restore");
    Triangle triangle;
    std::memcpy(&triangle, buffer.data, sizeof triangle);
    ForEachSavedRow(CoveredRows(triangle),
                    [&](const Rect& row, size_t offset) { WriteRect(row, buffer.data + offset); });
    buffer.Close();
    AutoRefresh();
}

} // namespace fw
