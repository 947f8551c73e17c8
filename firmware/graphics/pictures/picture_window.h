// The part of a picture file that SPRITE LOADBMP, SPRITE LOADPNG and BLIT LOAD take.
#pragma once

#include "firmware/graphics/pictures/bmp_decoder.h"
#include "firmware/graphics/rect.h"
#include "firmware/interpreter/arguments.h"

namespace fw {

class WindowRequest {
public:
    // From argument `first`: [x [, y [, width [, height]]]], where a size of -1 reaches to the picture's edge.
    WindowRequest(const Arguments& args, int first);

    // Raises "Coordinates" unless the window has pixels and lies on the picture.
    Rect In(PictureSize size) const;
    Rect InBmp(FileReader& file) const;

private:
    int64_t x_;
    int64_t y_;
    int64_t width_;
    int64_t height_;
};

// For a `RowSink` whose rows come from the top: calls `store(index in the window, pixel)`, and tells whether the window
// has further rows.
template <typename Store>
bool TakeWindowRow(const Rect& window, int y, PictureRow row, Store store)
{
    if (y >= window.top) {
        for (int x = window.left; x <= window.right; ++x)
            store(window.IndexOf(x, y), row[x]);
    }
    return y < window.bottom;
}

} // namespace fw
