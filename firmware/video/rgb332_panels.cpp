/*
 * Drawing changes bytes in a memory screen and marks the rectangle touched; the refresh servant
 * later sends that rectangle to the panel. Every access finds its row through ScrollStart, so a
 * scroll done by the panel moves a start row instead of the pixels. InitDisplayMem332 sets up the
 * memory, the colour tables, the size and the driver table, and has to run before anything is
 * drawn. MODE changes the display type and then runs the matching start-up again, while MAP edits
 * a working colour table that shows only once it is made live.
 */
#include "firmware/video/rgb332_panels.h"

#include "firmware/graphics/bitmap.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/memory/memory_display.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/panels/panels.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/devices/touch/pointer.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/interpreter/program/flash_map.h"
#include "firmware/system/options/option_record.h"
#include "firmware/video/refresh_servant.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace fw {
namespace {

constexpr int kLargestScreen = 480 * 320;

alignas(4) constinit uint8_t mem332_memory[kEdition.has_buffered_panels ? kLargestScreen : 1] = {};

bool IsOnScreen(int x, int y)
{
    return DisplayArea().Contains(x, y);
}

// The memory row of a drawing row, by the hardware scroll.
int MemoryRow(int y)
{
    // With VRes 240 and ScrollStart 10, row 235 lies in memory row 5, or in 225 in reverse
    // landscape. Adding VRes first keeps the left side of % from going negative.
    return Option.DISPLAY_ORIENTATION == kReverseLandscape ? (VRes + y - ScrollStart) % VRes : (y + ScrollStart) % VRes;
}

// Good for one row only: the next drawing row may wrap to the top of the memory, so a pointer must
// not be carried from row to row.
uint8_t* PixelAt(int x, int y)
{
    return FRAMEBUFFER + static_cast<size_t>(MemoryRow(y)) * HRes + x;
}

void Mark(const Rect& area)
{
    MarkChanged(area);
}

void DrawPixelMEM332(int x, int y, int colour)
{
    // Leaving before the mark keeps positions off the screen out of the changed rectangle.
    if (!IsOnScreen(x, y))
        return;
    Mark({x, y, x, y});
    *PixelAt(x, y) = RGB332(colour);
}

void DrawRectangleMEM332(int x1, int y1, int x2, int y2, int colour)
{
    const Rect area = Rect::Between(x1, y1, x2, y2).ClippedTo(DisplayArea());
    if (area.IsEmpty())
        return;
    Mark(area);
    // Filled row by row, because a scrolled rectangle need not be one run of memory.
    for (int y = area.top; y <= area.bottom; ++y)
        std::memset(PixelAt(area.left, y), RGB332(colour), area.Width());
}

void DrawBitmapMEM332(int x, int y, int width, int height, int scale, int foreground, int background,
                      const uint8_t* bits)
{
    const Bitmap bitmap{x, y, width, height, scale, bits};
    Mark(bitmap.VisibleArea());
    bitmap.ForEachPixel(foreground, background,
                        [](int column, int row, int colour) { *PixelAt(column, row) = RGB332(colour); });
}

// Copies in the order that reads each row before it is overwritten. With 240 rows and 16 lines,
// row 0 takes row 16 and so on down to row 223; with -16, row 239 takes row 223 and so on up to
// row 16. A distance of the full height copies nothing.
void MoveRows(int lines)
{
    const int distance = std::min(std::abs(lines), static_cast<int>(VRes));
    for (int i = 0; i < VRes - distance; ++i) {
        const int to = lines > 0 ? i : VRes - 1 - i;
        std::memmove(PixelAt(0, to), PixelAt(0, lines > 0 ? to + distance : to - distance), HRes);
    }
    Mark(DisplayArea());
}

// A count beyond the height clears the screen. Where the panel's own scroll runs along the screen's height, what was
// drawn goes to the panel first and then only the start row moves, on the panel and in memory.
void ScrollLCDMEM332(int lines)
{
    if (lines == 0)
        return;
    const int distance = std::min(std::abs(lines), static_cast<int>(VRes));
    const int orientation = Option.DISPLAY_ORIENTATION;
    // The SPI panels scroll by themselves only in portrait, the others only in the two landscape
    // orientations.
    const bool by_panel = IsBufferedSpiPanel(Option.DISPLAY_TYPE) ? orientation == kPortrait
                                                                   : orientation == kLandscape || orientation == kReverseLandscape;
    if (by_panel) {
        // The cursor goes first, so that it is not scrolled along with the picture. The refresh
        // must come before ScrollStart changes, since the changed rectangle is in drawing rows,
        // which would then point to other memory rows.
        CursorHide();
        RefreshBufferedPanel();
        // Reverse landscape subtracts the start row, so its step runs the other way. For 16 lines
        // of 240 the start goes from 0 to 16, or to 224 in reverse; either way drawing row 0 then
        // reads memory row 16.
        const int step = (lines > 0) == (orientation != kReverseLandscape) ? distance : VRes - distance;
        ScrollStart = (ScrollStart + step) % VRes;
        SetPanelScrollStart(ScrollStart);
    } else {
        MoveRows(lines);
    }
    // These rows still hold old pixels: after a panel scroll they are the ones that wrapped round
    // from the other edge.
    const Rect vacated = lines > 0 ? Rect::OfSize(0, VRes - distance, HRes, distance) : Rect::OfSize(0, 0, HRes, distance);
    FillRect(vacated, gui_bcolour);
}

// Corners as given: with x2 before x1 nothing is drawn.
void DrawBufferMEM332(int x1, int y1, int x2, int y2, const uint8_t* pixels)
{
    for (int y = y1; y <= y2; ++y) {
        // The source moves on for every position, even one off the screen, so the pixels after it
        // keep their places.
        for (int x = x1; x <= x2; ++x, pixels += kBytesPerPixel)
            DrawPixel(x, y, LoadPixel(pixels));
    }
}

void ReadBufferMEM332(int x1, int y1, int x2, int y2, uint8_t* pixels)
{
    const Rect area = ClampToDisplay(x1, y1, x2, y2);
    ForEachPixelOf(area,
                   [&](int x, int y) { StorePixel(pixels, area.IndexOf(x, y), UnpackRGB332(*PixelAt(x, y))); });
}

// Raw bytes, clipped to the screen: a picture partly off the screen keeps its place.
void DrawBlitBufferMEM332(int x1, int y1, int x2, int y2, const uint8_t* pixels)
{
    const Rect area = Rect::Between(x1, y1, x2, y2);
    const Rect shown = area.ClippedTo(DisplayArea());
    if (shown.IsEmpty())
        return;
    Mark(shown);
    // Memory is written over the visible part, but the source is indexed by the full rectangle.
    // With x from -10 to 29, the first visible pixel of the top row is byte 10.
    ForEachPixelOf(shown, [&](int x, int y) { *PixelAt(x, y) = pixels[area.IndexOf(x, y)]; });
}

// Copies the RGB332 bytes without turning them into colours, so writing them back restores the
// same bytes.
void ReadBlitBufferMEM332(int x1, int y1, int x2, int y2, uint8_t* pixels)
{
    const Rect area = ClampToDisplay(x1, y1, x2, y2);
    ForEachPixelOf(area, [&](int x, int y) { pixels[area.IndexOf(x, y)] = *PixelAt(x, y); });
}

constexpr DisplayDriver kDriverMem332 = {
    .draw_pixel = DrawPixelMEM332,
    .draw_rectangle = DrawRectangleMEM332,
    .draw_bitmap = DrawBitmapMEM332,
    .scroll = ScrollLCDMEM332,
    .draw_buffer = DrawBufferMEM332,
    .read_buffer = ReadBufferMEM332,
    .draw_blit_buffer = DrawBlitBufferMEM332,
    .read_blit_buffer = ReadBlitBufferMEM332,
};

bool IsShown()
{
    return kEdition.has_buffered_panels && IsBufferedPanel(Option.DISPLAY_TYPE) && FRAMEBUFFER && HRes > 0;
}

} // namespace


void InitDisplayMem332()
{
    if (!kEdition.has_buffered_panels || !IsBufferedPanel(Option.DISPLAY_TYPE))
        return;
    const DisplayDetail& row = DetailsOf(Option.DISPLAY_TYPE);
    FRAMEBUFFER = mem332_memory;
    std::memset(mem332_memory, 0, sizeof mem332_memory);
    // ScrollStart and the panel's own start row, reset below, must both be 0 before the first
    // drawing, or memory and panel would disagree about the rows.
    ScrollStart = 0;
    ResetColourTables();
    SetPanelSize(row.width, row.height);
    InstallDisplayDriver(kDriverMem332);
    WriteBuf = nullptr;
    ResetDisplay();
    ResetPanelPicture();
    ClearScreen(Option.DefaultBC);
}

// MAP RESET | SET | n = colour
void BufferedPanelMap(const uint8_t* text)
{
    if (!IsShown())
        error("Invalid for this display");
    if (checkstring(text, "RESET"))
        return ResetColourTables();
    if (checkstring(text, "SET")) {
        // The pixels in memory stay as they are; marking the whole screen has them all sent again
        // through the new colours.
        RGB332_LUT = remap_LUT;
        return Mark(DisplayArea());
    }
    const ArgumentItems items = makeargs(text, 3, {tokenEQUAL});
    if (items.count() != 3 || !*items[0] || !*items[2])
        SyntaxError();
    // Changes the working table alone, so nothing on the panel changes until MAP SET.
    SetColourEntry(static_cast<int>(getint(items[0], 0, 255)), getColour(items[2]));
}

int BufferedPanelMapColour(int index)
{
    if (!IsShown())
        error("Invalid for this display");
    // Moves the index's bits to the top of each channel without filling the low ones: 255 gives
    // 0xE0E0C0. The colour tables are not consulted.
    return (index & 0xE0) << 16 | (index & 0x1C) << 11 | (index & 3) << 6;
}

// MODE 400 | MODE 800: an SSD1963 panel between its buffered 400 x 240 screen and its own 800 x 480 one.
void BufferedPanelMode(const uint8_t* text)
{
    if (CurrentLinePtr)
        StandardError(Err::InvalidInProgram);
    const int type = Option.DISPLAY_TYPE;
    constexpr int kSwitchable[] = {92, 94, 38, 40, 42, 45, 47, 49, 88, 95, 96, 98, 99};
    if (std::ranges::find(kSwitchable, type) == std::end(kSwitchable))
        error("Invalid Display");
    // The options in flash stay the reference for both directions: 400 restores their type, so
    // that type has to be a buffered one.
    const OptionRecord& saved = *reinterpret_cast<const OptionRecord*>(flash_option_contents);
    if (saved.DISPLAY_TYPE < kSSD1963_5_12BUFF)
        error("Default display type must be buffered");
    // The range lets values between the two through; 640, say, ends in "Invalid mode" below.
    const int64_t width = getint(text, 400, 800);
    if (width == 400) {
        if (type > kST7789_320BUFF)
            return;
        Option.Refresh = 0;
        busy_wait_us(100'000);
        Option.DISPLAY_TYPE = saved.DISPLAY_TYPE;
        Option.TOUCH_XZERO = saved.TOUCH_XZERO;
        Option.TOUCH_YZERO = saved.TOUCH_YZERO;
        Option.TOUCH_XSCALE = saved.TOUCH_XSCALE;
        Option.TOUCH_YSCALE = saved.TOUCH_YSCALE;
    } else if (width == 800) {
        if (type <= kILI9486_16)
            return;
        constexpr std::pair<int, int> kNative[] = {{92, 45}, {94, 47}, {95, 49}, {96, 38}, {98, 42}, {99, 40}};
        for (const auto& [buffered, native] : kNative) {
            // Compares with the type held at the start, so one replacement cannot lead to another.
            if (type == buffered)
                Option.DISPLAY_TYPE = static_cast<uint8_t>(native);
        }
        Option.TOUCH_XZERO = saved.TOUCH_XZERO;
        Option.TOUCH_YZERO = saved.TOUCH_YZERO;
        // The native screen has twice the pixels each way, so a touch that gave 150 gives 300.
        // Starting from the saved scale keeps repeated switches from doubling it again.
        Option.TOUCH_XSCALE = saved.TOUCH_XSCALE * 2;
        Option.TOUCH_YSCALE = saved.TOUCH_YSCALE * 2;
    } else {
        error("Invalid mode");
    }
    // Decided by the new type, which may have changed just above.
    if (IsBufferedPanel(Option.DISPLAY_TYPE))
        InitDisplayMem332();
    else
        InitDisplaySSD();
    // Refresh ends up on for both sizes, whatever it was before.
    Option.Refresh = 1;
}

} // namespace fw
