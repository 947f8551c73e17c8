/*
 * Keeps a one-bit image of the glass in LCDBuffer and sends the changed part of it to the
 * controller. The drawing functions turn display coordinates into panel coordinates, set or clear
 * bits and mark the pixels as changed. RefreshMonoPanel takes the marked area and sends it, row by
 * row to the ST7920 and page by page to the others. Nothing drawn shows until that refresh.
 */
#include "firmware/graphics/panels/mono_panel.h"

#include "firmware/graphics/bitmap.h"
#include "firmware/graphics/panels/spi_panel.h"
#include "firmware/graphics/panels/i2c_panel.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

constexpr int kPageHeight = 8;

// As the controller wants it: in pages of 8 rows, a byte for each column with bit 0 at the top; for the ST7920 row by
// row, with bit 7 at the left.
uint8_t LCDBuffer[128 * 64 / 8];

Rect PanelArea()
{
    const DisplayDetail& panel = DetailsOf(Option.DISPLAY_TYPE);
    return {0, 0, panel.width - 1, panel.height - 1};
}

// Turns a point of the display as the program sees it into one of the unturned panel. In portrait
// with VRes 128, (5, 0) becomes (127, 5).
Point ToPanel(int x, int y)
{
    switch (Option.DISPLAY_ORIENTATION) {
    case kPortrait: return {VRes - 1 - y, x};
    case kReverseLandscape: return {HRes - 1 - x, VRes - 1 - y};
    case kReversePortrait: return {y, HRes - 1 - x};
    default: return {x, y};
    }
}

struct ImageBit {
    uint8_t& byte;
    int mask;
};

// The pixel must lie on the panel, as nothing is checked here. On a paged panel 128 wide, (5, 10)
// is byte 1 * 128 + 5 = 133 and mask 1 << 2.
ImageBit BitAt(Point pixel)
{
    const int width = PanelArea().Width();
    if (Option.DISPLAY_TYPE == kST7920)
        return {LCDBuffer[(pixel.y * width + pixel.x) / 8], 0x80 >> pixel.x % 8};
    return {LCDBuffer[pixel.y / kPageHeight * width + pixel.x], 1 << pixel.y % kPageHeight};
}

void DrawPixelMEM(int x, int y, int colour)
{
    const Point pixel = ToPanel(x, y);
    if (!PanelArea().Contains(pixel.x, pixel.y))
        return;
    const ImageBit bit = BitAt(pixel);
    // Any colour but black lights the pixel.
    bit.byte = static_cast<uint8_t>(colour != kBlack ? bit.byte | bit.mask : bit.byte & ~bit.mask);
    // Marked in panel coordinates, because the refresh works on the panel's own rows and columns.
    MarkChanged({pixel.x, pixel.y, pixel.x, pixel.y});
}

bool IsLit(int x, int y)
{
    const Point pixel = ToPanel(x, y);
    // The area test comes first, so that a point off the panel reads as dark and never reaches the
    // buffer.
    return PanelArea().Contains(pixel.x, pixel.y) && (BitAt(pixel).byte & BitAt(pixel).mask);
}

void DrawRectangleMEM(int x1, int y1, int x2, int y2, int colour)
{
    ForEachPixelOf(ClampToDisplay(x1, y1, x2, y2), [&](int x, int y) { DrawPixelMEM(x, y, colour); });
}

void DrawBitmapMEM(int x, int y, int width, int height, int scale, int foreground, int background, const uint8_t* bits)
{
    Bitmap{x, y, width, height, scale, bits}.ForEachPixel(foreground, background, DrawPixelMEM);
}

void DrawBufferMEM(int x1, int y1, int x2, int y2, const uint8_t* pixels)
{
    const Rect area = {x1, y1, x2, y2};
    // Only the loop is clipped. The index still comes from the whole area, so pixels keep their
    // place in the caller's data when part of it lies off the display.
    ForEachPixelOf(area.ClippedTo(DisplayArea()), [&](int x, int y) {
        DrawPixelMEM(x, y, IsBright(LoadPixel(pixels, area.IndexOf(x, y))) ? kWhite : kBlack);
    });
}

void ReadBufferMEM(int x1, int y1, int x2, int y2, uint8_t* pixels)
{
    const Rect area = ClampToDisplay(x1, y1, x2, y2);
    ForEachPixelOf(area, [&](int x, int y) { StorePixel(pixels, area.IndexOf(x, y), IsLit(x, y) ? kWhite : kBlack); });
}

// --- Refresh

void N5110SetXY(int x, int page)
{
    spi_write_command(static_cast<uint8_t>(0x40 | page));
    spi_write_command(static_cast<uint8_t>(0x80 | x));
}

void SSD1306SetXY(int x, int page)
{
    x += Option.I2Coffset;
    // Page, then the high and the low half of the column. Page 3 and column 35 with offset 2 give
    // 0xB3, 0x12 and 0x05.
    for (const int code : {0xB0 | page, 0x10 | x >> 4, x & 0x0F}) {
        if (IsI2cPanel(Option.DISPLAY_TYPE))
            I2C_Send_Command(static_cast<uint8_t>(code));
        else
            spi_write_command(static_cast<uint8_t>(code));
    }
}

// Sends `width` columns of one page, starting at `left`. The position goes first, as commands; the
// bytes then follow as data in one transfer.
void SendPage(int page, int left, int width)
{
    const std::span<const uint8_t> columns(&LCDBuffer[page * PanelArea().Width() + left], width);
    if (Option.DISPLAY_TYPE == kN5110)
        N5110SetXY(left, page);
    else
        SSD1306SetXY(left, page);
    if (IsI2cPanel(Option.DISPLAY_TYPE)) {
        I2C_Send_Data(columns.data(), width);
        return;
    }
    SetCS();
    SetDataMode(true);
    SendToPanel(columns);
    DeselectPanel();
}

// The ST7920 takes a byte that says what follows, then each byte as two, with a nibble in the top of each.
enum class St7920Transfer : uint8_t { Commands = 0xF8, Data = 0xFA };
constexpr int kSt7920RowBytes = 16;

void SendToST7920(St7920Transfer kind, std::span<const uint8_t> bytes)
{
    // Room for the kind byte and one row of 16 bytes, each sent as two, so callers must not pass
    // more than 16. 0xA7 goes out as 0xA0 and 0x70.
    uint8_t frame[1 + 2 * kSt7920RowBytes] = {static_cast<uint8_t>(kind)};
    size_t count = 1;
    for (const uint8_t byte : bytes) {
        frame[count++] = byte & 0xF0;
        frame[count++] = static_cast<uint8_t>(byte << 4);
    }
    SetCS();
    SendToPanel({frame, count});
    DeselectPanel();
}

// The lower half of the glass continues the upper half's rows in the controller's memory.
void SendST7920Row(int y)
{
    constexpr int kHalfHeight = 32;
    constexpr int kSetAddress = 0x80;
    // Row 37 is row 5 of the lower half: 37 % 32 gives 0x85, and 1 * 16 / 2 = 8 gives 0x88.
    const uint8_t address[] = {static_cast<uint8_t>(kSetAddress | y % kHalfHeight),
                               static_cast<uint8_t>(kSetAddress | y / kHalfHeight * kSt7920RowBytes / 2)};
    SendToST7920(St7920Transfer::Commands, address);
    // Gives the controller 50 microseconds to take the address before the data arrive.
    WaitForHardware(50);
    SendToST7920(St7920Transfer::Data, {&LCDBuffer[y * kSt7920RowBytes], kSt7920RowBytes});
}

} // namespace

void InstallMonoPanelDriver()
{
    InstallDisplayDriver({.draw_pixel = DrawPixelMEM,
                          .draw_rectangle = DrawRectangleMEM,
                          .draw_bitmap = DrawBitmapMEM,
                          .draw_buffer = DrawBufferMEM,
                          .read_buffer = ReadBufferMEM,
                          .draw_blit_buffer = DrawBufferMEM,
                          .read_blit_buffer = ReadBufferMEM});
}

void ST7920command(int command)
{
    const auto byte = static_cast<uint8_t>(command);
    SendToST7920(St7920Transfer::Commands, {&byte, 1});
}

void RefreshMonoPanel()
{
    const Rect changed = TakeChangedArea(PanelArea());
    if (changed.IsEmpty())
        return;
    if (Option.DISPLAY_TYPE == kST7920) {
        // Whole rows are sent, whatever the left and right edges of the change.
        for (int y = changed.top; y <= changed.bottom; ++y)
            SendST7920Row(y);
    } else {
        // A page is the least that can be sent in height: a change in rows 5 to 17 sends pages 0
        // to 2.
        for (int page = changed.top / kPageHeight; page <= changed.bottom / kPageHeight; ++page)
            SendPage(page, changed.left, changed.Width());
    }
}

} // namespace fw
