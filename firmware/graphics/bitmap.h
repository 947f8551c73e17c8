// The arguments of `DrawBitmap` as the drivers read them: a 1-bit image, each bit a square of `scale` pixels.
#pragma once

#include "firmware/graphics/display.h"
#include "firmware/graphics/scratch.h"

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
        ForEachPixelOf(VisibleArea(), [&](int column, int row) {
            if (IsSet(column, row))
                plot(column, row, foreground);
            else if (background >= 0)
                plot(column, row, background);
        });
    }
};

// For panels, which take every pixel of a window: calls `write(area, colour_at)`, where `colour_at(x, y)` gives each.
// A transparent background is what the panel shows already, or black when it cannot be read.
template <typename Write>
void DrawBitmapOverReadBack(const Bitmap& bitmap, int foreground, int background, Write write)
{
    const Rect area = bitmap.VisibleArea();
    if (area.IsEmpty())
        return;
    if (background != kNoColour || !CanReadDisplay()) {
        const int paper = background == kNoColour ? kBlack : background;
        write(area, [&](int x, int y) { return bitmap.IsSet(x, y) ? foreground : paper; });
        return;
    }
    const std::span<uint8_t> beneath = TakeScratch<uint8_t>(area.PixelCount() * kBytesPerPixel);
    ReadRect(area, beneath.data());
    write(area, [&](int x, int y) {
        return bitmap.IsSet(x, y) ? foreground : LoadPixel(beneath.data(), area.IndexOf(x, y));
    });
    ReleaseScratch(beneath);
}

} // namespace fw
