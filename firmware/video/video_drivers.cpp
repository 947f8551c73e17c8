/*
 * Draws and reads screens whose pixels fill whole bytes, and picks a driver for each colour mode.
 * One template does the work for both pixel formats: a format packs a colour into its pixel and
 * unpacks it again, and the template finds the pixel in memory. Rows are addressed from WriteBuf
 * at the moment of use, so switching that pointer redirects drawing without a new driver. The
 * finished functions sit in a constant table, which DriverOfMode hands out beside the 1-bit and
 * 4-bit drivers.
 */
#include "firmware/video/video_drivers.h"

#include "firmware/graphics/bitmap.h"
#include "firmware/graphics/memory/frame_buffers.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/video/video_memory.h"

namespace fw {
namespace {

// A screen of whole pixels at `WriteBuf`.
template <typename Pixel>
Pixel* PixelsOf(uint8_t* buffer)
{
    return reinterpret_cast<Pixel*>(buffer);
}

struct Rgb555 {
    using Pixel = uint16_t;
    static Pixel Pack(int colour) { return RGB555(colour); }
    static int Unpack(Pixel value)
    {
        // Each five-bit field moves to the top of its byte with zeros below: a full red of 31
        // comes back as 31 << 3 = 248.
        return rgb(value >> 10 << 3, value >> 5 << 3, value << 3);
    }
};

struct Rgb332 {
    using Pixel = uint8_t;
    static Pixel Pack(int colour) { return RGB332(colour); }
    static int Unpack(Pixel value) { return UnpackRGB332(value); }
};

template <typename Format>
struct WholePixels {
    using Pixel = typename Format::Pixel;

    // HRes counts pixels, and the pointer arithmetic scales it by the pixel size. Nothing is
    // checked here, so callers must keep y and the column on the screen.
    static Pixel* Row(int y) { return PixelsOf<Pixel>(WriteBuf) + static_cast<size_t>(y) * HRes; }

    static void DrawPixel(int x, int y, int colour)
    {
        if (DisplayArea().Contains(x, y))
            Row(y)[x] = Format::Pack(colour);
    }

    static void DrawRectangle(int x1, int y1, int x2, int y2, int colour)
    {
        const Rect area = ClampToDisplay(x1, y1, x2, y2);
        const Pixel value = Format::Pack(colour);
        for (int y = area.top; y <= area.bottom; ++y)
            std::fill_n(Row(y) + area.left, area.Width(), value);
    }

    static void DrawBitmap(int x, int y, int width, int height, int scale, int foreground, int background,
                           const uint8_t* bits)
    {
        Bitmap{x, y, width, height, scale, bits}.ForEachPixel(
            foreground, background, [](int column, int row, int colour) { Row(row)[column] = Format::Pack(colour); });
    }

    // A count beyond the scrolling height clears it.
    static void Scroll(int lines)
    {
        if (lines == 0)
            return;
        const Rect vacated = ShiftRows(lines, ConsoleAreaHeight(), static_cast<size_t>(HRes) * sizeof(Pixel));
        if (!vacated.IsEmpty())
            FillRect(vacated, PromptBC);
    }

    static void DrawBuffer(int x1, int y1, int x2, int y2, const uint8_t* pixels)
    {
        const Rect area = ClampToDisplay(x1, y1, x2, y2);
        ForEachPixelOf(area, [&](int x, int y) { Row(y)[x] = Format::Pack(LoadPixel(pixels, area.IndexOf(x, y))); });
    }

    static Pixel ShownAt(int x, int y)
    {
        const Pixel value = Row(y)[x];
        if constexpr (sizeof(Pixel) == 1) {
            // The layer is read through only while the screen itself is the target; its pixel wins
            // unless it holds the transparent index. SecondLayer is not consulted.
            if (mergedread && WriteBuf == DisplayBuf && LayerBuf && LayerBuf != DisplayBuf) {
                const Pixel above = PixelsOf<Pixel>(LayerBuf)[static_cast<size_t>(y) * HRes + x];
                if (above != transparent)
                    return above;
            }
        }
        return value;
    }

    static void ReadBuffer(int x1, int y1, int x2, int y2, uint8_t* pixels)
    {
        const Rect area = ClampToDisplay(x1, y1, x2, y2);
        ForEachPixelOf(area,
                       [&](int x, int y) { StorePixel(pixels, area.IndexOf(x, y), Format::Unpack(ShownAt(x, y))); });
    }

    // Positions off the screen take nothing from the stream.
    static void DrawBufferFast(int x1, int y1, int x2, int y2, int transparent_flag, const uint8_t* pixels)
    {
        const auto* stream = reinterpret_cast<const Pixel*>(pixels);
        ForEachPixelOf(Rect::Between(x1, y1, x2, y2), [&](int x, int y) {
            // Tested before the stream advances, to match ReadBufferFast, which stores only the
            // pixels of the clipped area.
            if (!DisplayArea().Contains(x, y))
                return;
            const Pixel value = *stream++;
            // A transparent pixel leaves the screen alone but has already used up its place in the
            // stream.
            if (transparent_flag == -1 || value != sprite_transparent)
                Row(y)[x] = value;
        });
    }

    static void ReadBufferFast(int x1, int y1, int x2, int y2, uint8_t* pixels)
    {
        auto* stream = reinterpret_cast<Pixel*>(pixels);
        ForEachPixelOf(ClampToDisplay(x1, y1, x2, y2), [&](int x, int y) { *stream++ = Row(y)[x]; });
    }

    static constexpr DisplayDriver kDriver = {
        .draw_pixel = DrawPixel,
        .draw_rectangle = DrawRectangle,
        .draw_bitmap = DrawBitmap,
        .scroll = Scroll,
        .draw_buffer = DrawBuffer,
        .read_buffer = ReadBuffer,
        .draw_buffer_fast = DrawBufferFast,
        .read_buffer_fast = ReadBufferFast,
    };
};

} // namespace

const DisplayDriver kDriver555 = WholePixels<Rgb555>::kDriver;
const DisplayDriver kDriver256 = WholePixels<Rgb332>::kDriver;

// Modes 2 and 3 differ in size, not in pixel format, so they share the 4-bit driver. Mode 1 and
// any other number get the 1-bit one.
const DisplayDriver& DriverOfMode(int mode)
{
    switch (mode) {
    case 2:
    case 3: return kDriver16;
    case 4: return kDriver555;
    case 5: return kDriver256;
    default: return kDriver2;
    }
}

int scroll_get_bpp()
{
    switch (DISPLAY_TYPE) {
    case kMode1: return 1;
    case kMode4: return 16;
    case kMode5: return 8;
    default: return 4;
    }
}

// Rows start on a whole byte, so partial bytes round up: 9 pixels take 2 bytes at 1 bit and 5
// bytes at 4 bits. A depth not listed counts as 4 bits.
int scroll_row_bytes(int width, int bpp)
{
    switch (bpp) {
    case 1: return (width + 7) / 8;
    case 8: return width;
    case 16: return 2 * width;
    default: return (width + 1) / 2;
    }
}

} // namespace fw
