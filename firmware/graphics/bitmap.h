// The arguments of `DrawBitmap` as the drivers read them: a 1-bit image, each bit a square of `scale` pixels.
#pragma once

#include "firmware/graphics/display.h"

namespace fw {

// The two agree whenever the bit count is a multiple of 8, as it is in every font.
enum class BitOrder {
    EndsAtBit0,   // the image's last bit is bit 0 of its byte; most drivers
    StartsAtBit7, // its first bit is bit 7; the parallel and buffered colour panels
};

struct Bitmap {
    int x;
    int y;
    int width;
    int height;
    int scale;
    const uint8_t* bits;
    BitOrder order = BitOrder::EndsAtBit0;

    // The pixels that it covers on the display; may be empty.
    Rect VisibleArea() const
    {
        return Rect::OfSize(x, y, int64_t{width} * scale, int64_t{height} * scale).ClippedTo(DisplayArea());
    }

    // For a pixel of the visible area.
    bool IsSet(int pixel_x, int pixel_y) const
    {
        const int index = (pixel_y - y) / scale * width + (pixel_x - x) / scale;
        const int last = order == BitOrder::EndsAtBit0 ? width * height - 1 : 7;
        return (bits[index / 8] >> ((last - index) & 7) & 1) != 0;
    }

    // Calls `plot(x, y, colour)` for each visible pixel, leaving out the clear bits under a negative background.
    template <typename Plot>
    void ForEachPixel(int foreground, int background, Plot plot) const
    {
        const Rect area = VisibleArea();
        for (int row = area.top; row <= area.bottom; ++row) {
            for (int column = area.left; column <= area.right; ++column) {
                if (IsSet(column, row))
                    plot(column, row, foreground);
                else if (background >= 0)
                    plot(column, row, background);
            }
        }
    }

    // For drivers that stream whole rows: the pixels of visible row `row`, in the form of `DrawBuffer`. Under a
    // background of kNoColour the clear bits keep what `pixels` holds.
    void PaintRow(int row, int foreground, int background, uint8_t* pixels) const
    {
        const Rect area = VisibleArea();
        for (int column = area.left; column <= area.right; ++column) {
            if (IsSet(column, row))
                StorePixel(pixels, column - area.left, foreground);
            else if (background != kNoColour)
                StorePixel(pixels, column - area.left, background);
        }
    }
};

} // namespace fw
