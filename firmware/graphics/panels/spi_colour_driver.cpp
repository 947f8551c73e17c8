// The drawing entries of the SPI colour panels. In portrait the controller scrolls; in the other orientations
// `ScrollStart` stays 0 and the same routines serve.
#include "firmware/graphics/bitmap.h"
#include "firmware/graphics/panels/panel_scroll.h"
#include "firmware/graphics/panels/spi_panel.h"
#include "firmware/system/options/option_record.h"

#include <utility>

namespace fw {
namespace {

constexpr int kSixBitsOfEachChannel = 0xFCFCFC;

// Gathers pixels in the panel's form, and sends them a few rows at a time.
class PixelWriter {
public:
    void Put(int colour)
    {
        if (is_18_bit_) {
            bytes_[count_++] = RedOf(colour);
            bytes_[count_++] = GreenOf(colour);
            bytes_[count_++] = BlueOf(colour);
        } else {
            const uint16_t word = PackRGB565(colour) ^ inversion_;
            bytes_[count_++] = static_cast<uint8_t>(word >> 8);
            bytes_[count_++] = static_cast<uint8_t>(word);
        }
        if (count_ == sizeof bytes_)
            SendToPanel({bytes_, std::exchange(count_, 0)});
    }

    void Finish()
    {
        SendToPanel({bytes_, count_});
        DeselectPanel();
    }

private:
    const bool is_18_bit_ = Takes18BitPixels(Option.DISPLAY_TYPE);
    const uint16_t inversion_ = Option.DISPLAY_TYPE == kGC9A01 ? 0xFFFF : 0;
    size_t count_ = 0;
    uint8_t bytes_[480 * 3]; // a whole number of pixels in either form
};

// Fills `area`, which lies on the display, with `colour_at(x, y)`.
template <typename Source>
void WriteArea(const Rect& area, Source colour_at)
{
    ForEachPanelWindow(area, ScrollStart, VRes, [&](const Rect& window, int first_row) {
        DefineRegionSPI(window, kMemoryWrite);
        PixelWriter writer;
        for (int y = first_row; y < first_row + window.Height(); ++y) {
            for (int x = area.left; x <= area.right; ++x)
                writer.Put(colour_at(x, y));
        }
        writer.Finish();
    });
}

void DrawRectangleSPI(int x1, int y1, int x2, int y2, int colour)
{
    if (x1 == x2 && y1 == y2 && !DisplayArea().Contains(x1, y1))
        return;
    WriteArea(ClampToDisplay(x1, y1, x2, y2), [=](int, int) { return colour & kSixBitsOfEachChannel; });
}

void DrawBitmapSPI(int x, int y, int width, int height, int scale, int foreground, int background, const uint8_t* bits)
{
    DrawBitmapOverReadBack({x, y, width, height, scale, bits}, foreground, background,
                           [](const Rect& area, auto colour_at) { WriteArea(area, colour_at); });
}

void DrawBufferSPI(int x1, int y1, int x2, int y2, const uint8_t* pixels)
{
    const Rect area = ClampToDisplay(x1, y1, x2, y2);
    WriteArea(area, [&](int x, int y) { return LoadPixel(pixels, area.IndexOf(x, y)); });
}

// Reads the panel's own bytes to the start of `pixels`, then widens or reorders them in place.
void ReadWindow(const Rect& window, uint8_t* pixels)
{
    const int type = Option.DISPLAY_TYPE;
    const bool is_rgb565 = ReadsBackRGB565(type);
    const int count = window.PixelCount();
    DefineRegionSPI(window, kMemoryRead);
    SPISpeedSet(Takes18BitPixels(type) || type == kST7789_320 ? kPanelSlowReadSpeed : kPanelReadSpeed);
    ReceiveFromPanel({pixels, 1}); // a dummy byte comes first
    ReceiveFromPanel({pixels, static_cast<size_t>(count) * (is_rgb565 ? 2 : 3)});
    SetDataMode(false);
    DeselectPanel();
    SPISpeedSet(type);

    for (int i = count - 1; i >= 0; --i) {
        const uint8_t* read = pixels + i * (is_rgb565 ? 2 : 3);
        const int colour = is_rgb565 ? UnpackRGB565(read[0] << 8 | read[1]) : rgb(read[0], read[1], read[2]);
        StorePixel(pixels, i, colour & kSixBitsOfEachChannel);
    }
}

void ReadBufferSPI(int x1, int y1, int x2, int y2, uint8_t* pixels)
{
    // These controllers are written in 16 bits, but can be read only in 18.
    const bool switches_format = !Takes18BitPixels(Option.DISPLAY_TYPE) && !ReadsBackRGB565(Option.DISPLAY_TYPE);
    const Rect area = ClampToDisplay(x1, y1, x2, y2);
    if (switches_format)
        kSpiPanelPort.Send(kSetPixelFormat, {kPixels18Bit});
    ForEachPanelWindow(area, ScrollStart, VRes, [&](const Rect& window, int first_row) {
        ReadWindow(window, pixels + area.IndexOf(area.left, first_row) * kBytesPerPixel);
    });
    if (switches_format)
        kSpiPanelPort.Send(kSetPixelFormat, {kPixels16Bit});
}

// The rows that leave at the top come back at the bottom, so they are cleared first.
void ScrollLCDSPISCR(int lines)
{
    if (lines > 0)
        DrawRectangle(0, 0, HRes - 1, lines - 1, gui_bcolour);
    if (lines != 0)
        MoveScrollStart(lines, VRes);
}

} // namespace

DisplayDriver SpiColourDriver()
{
    DisplayDriver driver = {.draw_pixel = DrawPixelNormal,
                            .draw_rectangle = DrawRectangleSPI,
                            .draw_bitmap = DrawBitmapSPI,
                            .draw_buffer = DrawBufferSPI,
                            .draw_blit_buffer = DrawBufferSPI};
    if (SpiPanelCanBeRead(Option.DISPLAY_TYPE)) {
        driver.read_buffer = driver.read_blit_buffer = ReadBufferSPI;
        driver.scroll = ScrollLCDSPI;
    }
    if (Option.DISPLAY_ORIENTATION == kPortrait)
        driver.scroll = ScrollLCDSPISCR;
    return driver;
}

} // namespace fw
