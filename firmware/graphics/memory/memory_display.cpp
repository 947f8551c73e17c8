/*
 * Implements two display drivers that draw into the memory at `WriteBuf`, one packing two pixels
 * into a byte and the other eight. Callers reach the routines through the tables `kDriver16` and
 * `kDriver2`. The ordinary buffer routines exchange full-colour pixels and convert each one, while
 * the fast pair exchanges packed 4-bit values, even on the 1-bit surface. Both scroll routines
 * share `ShiftRows` and then fill the rows it frees.
 */
#include "firmware/graphics/memory/memory_display.h"

#include "firmware/graphics/bitmap.h"

#include <cstring>

namespace fw {
namespace {

// The fallback is stored, not just returned, so later tests of `WriteBuf` also see the display's
// memory. It stays null if there is no such memory.
uint8_t* Target()
{
    if (!WriteBuf)
        WriteBuf = FRAMEBUFFER;
    return WriteBuf;
}

// Calls `visit(x, y, index)` for each pixel of `area` that lies on the display; `index` counts all pixels of `area`.
template <typename Visit>
void ForEachVisiblePixel(const Rect& area, Visit visit)
{
    // The index comes from the unclipped `area`, which keeps the stream aligned when part of it is
    // off screen. For columns -2 to 1, the first visible pixel is column 0 with index 2.
    ForEachPixelOf(area.ClippedTo(DisplayArea()), [&](int x, int y) { visit(x, y, area.IndexOf(x, y)); });
}

// --- 4 bits a pixel

void DrawPixel16(int x, int y, int colour)
{
    if (DisplayArea().Contains(x, y))
        SurfaceAt(Target()).Set(x, y, RGB121(colour));
}

void DrawRectangle16(int x1, int y1, int x2, int y2, int colour)
{
    const NibbleImage surface = SurfaceAt(Target());
    const Rect area = ClampToDisplay(x1, y1, x2, y2);
    for (int y = area.top; y <= area.bottom; ++y)
        FillNibbles(surface.Row(y), area.left, area.Width(), RGB121(colour));
}

void DrawBitmap16(int x, int y, int width, int height, int scale, int foreground, int background, const uint8_t* bits)
{
    const NibbleImage surface = SurfaceAt(Target());
    Bitmap{x, y, width, height, scale, bits}.ForEachPixel(
        foreground, background, [&](int column, int row, int colour) { surface.Set(column, row, RGB121(colour)); });
}

void ScrollLCD16(int lines)
{
    // Only the console area moves; rows below it keep their contents. A count of zero frees no
    // rows, so nothing is filled.
    const Rect vacated = ShiftRows(lines, ConsoleAreaHeight(), NibbleBytes(HRes));
    if (!vacated.IsEmpty())
        FillRect(vacated, PromptBC);
}

void DrawBuffer16(int x1, int y1, int x2, int y2, const uint8_t* pixels)
{
    const NibbleImage surface = SurfaceAt(Target());
    ForEachVisiblePixel(ClampToDisplay(x1, y1, x2, y2),
                        [&](int x, int y, int index) { surface.Set(x, y, RGB121(LoadPixel(pixels, index))); });
}

void ReadBuffer16(int x1, int y1, int x2, int y2, uint8_t* pixels)
{
    const NibbleImage surface = SurfaceAt(Target());
    // Gives back the palette colour of the stored nibble, so a colour drawn earlier may return
    // changed.
    ForEachVisiblePixel(ClampToDisplay(x1, y1, x2, y2),
                        [&](int x, int y, int index) { StorePixel(pixels, index, RGB121map[surface.Get(x, y)]); });
}

// Calls `visit(surface row, first column, index of that pixel in the stream, count)` for the visible part of each row.
template <typename Visit>
void ForEachStreamRow(const Rect& area, Visit visit)
{
    const NibbleImage surface = SurfaceAt(Target());
    const Rect visible = area.ClippedTo(surface.Area());
    // The empty test matters for an area beside the display, which can still have rows but no
    // columns. For an area 8 wide starting at column -3, the third row starts at stream index 2 *
    // 8 + 3 = 19.
    for (int y = visible.top; y <= visible.bottom && !visible.IsEmpty(); ++y)
        visit(surface.Row(y), visible.left, area.IndexOf(visible.left, y), visible.Width());
}

void DrawBuffer16Fast(int x1, int y1, int x2, int y2, int transparent, const uint8_t* pixels)
{
    // The argument acts only as a switch: anything but `kOpaque` leaves out the value held in
    // `sprite_transparent`, not the value passed in.
    const int skipped = transparent == kOpaque ? kOpaque : sprite_transparent;
    ForEachStreamRow(Rect::Between(x1, y1, x2, y2), [&](uint8_t* row, int x, int index, int count) {
        CopyNibbles(pixels, index, row, x, count, skipped);
    });
}

void ReadBuffer16Fast(int x1, int y1, int x2, int y2, uint8_t* pixels)
{
    const Rect area = Rect::Between(x1, y1, x2, y2);
    // Cleared first, so pixels that lie off the display read as 0.
    FillNibbles(pixels, 0, area.PixelCount(), 0);
    ForEachStreamRow(area,
                     [&](uint8_t* row, int x, int index, int count) { CopyNibbles(row, x, pixels, index, count); });
}

// --- 1 bit a pixel

constexpr uint8_t kLitNibble = 15;

uint8_t* BitRow(int y)
{
    return Target() + y * (HRes / 8);
}

bool IsLit(int x, int y)
{
    // Bit 0 is the leftmost pixel: x = 10 is bit 2 of byte 1.
    return (BitRow(y)[x / 8] >> x % 8 & 1) != 0;
}

void SetBits(uint8_t& byte, int mask, bool lit)
{
    byte = static_cast<uint8_t>(lit ? byte | mask : byte & ~mask);
}

void SetLit(int x, int y, bool lit)
{
    SetBits(BitRow(y)[x / 8], 1 << x % 8, lit);
}

void DrawPixel2(int x, int y, int colour)
{
    if (DisplayArea().Contains(x, y))
        SetLit(x, y, colour != kBlack);
}

void DrawRectangle2(int x1, int y1, int x2, int y2, int colour)
{
    const Rect area = ClampToDisplay(x1, y1, x2, y2);
    const bool lit = colour != kBlack;
    const int first_byte = area.left / 8;
    const int last_byte = area.right / 8;
    // The masks cover the partial bytes at both ends. Left 3 gives 0xF8 in the low byte, bits 3 to
    // 7; right 13 gives 0x3F, bits 0 to 5. Bits shifted above the byte are dropped by the cast in
    // `SetBits`.
    const int first_mask = 0xFF << area.left % 8;
    const int last_mask = 0xFF >> (7 - area.right % 8);
    for (int y = area.top; y <= area.bottom; ++y) {
        uint8_t* row = BitRow(y);
        // Both ends share a byte, so only bits in both masks may change: columns 2 to 5 give 0x3C.
        // Two separate writes would spill over to the neighbouring pixels.
        if (first_byte == last_byte) {
            SetBits(row[first_byte], first_mask & last_mask, lit);
        } else {
            SetBits(row[first_byte], first_mask, lit);
            std::memset(row + first_byte + 1, lit ? 0xFF : 0, last_byte - first_byte - 1);
            SetBits(row[last_byte], last_mask, lit);
        }
    }
}

// Text in one colour on another must stay legible, so the background is lit only behind black text.
void DrawBitmap2(int x, int y, int width, int height, int scale, int foreground, int background, const uint8_t* bits)
{
    // Red on blue becomes white on black, and black on blue becomes black on white. A background
    // of zero or below is passed on as it is, and one below `kNoColour` forces white ink even for
    // black text.
    const int ink = foreground != kBlack || background < kNoColour ? kWhite : kBlack;
    const int paper = background > 0 ? kWhite - ink : background;
    Bitmap{x, y, width, height, scale, bits}.ForEachPixel(
        ink, paper, [](int column, int row, int colour) { SetLit(column, row, colour != kBlack); });
}

void ScrollLCD2(int lines)
{
    const Rect vacated = ShiftRows(lines, ConsoleAreaHeight(), HRes / 8);
    if (!vacated.IsEmpty())
        FillRect(vacated, kBlack);
}

void DrawBuffer2(int x1, int y1, int x2, int y2, const uint8_t* pixels)
{
    ForEachVisiblePixel(ClampToDisplay(x1, y1, x2, y2),
                        [&](int x, int y, int index) { SetLit(x, y, IsBright(LoadPixel(pixels, index))); });
}

void ReadBuffer2(int x1, int y1, int x2, int y2, uint8_t* pixels)
{
    ForEachVisiblePixel(ClampToDisplay(x1, y1, x2, y2),
                        [&](int x, int y, int index) { StorePixel(pixels, index, IsLit(x, y) ? kWhite : kBlack); });
}

void DrawBuffer2Fast(int x1, int y1, int x2, int y2, int transparent, const uint8_t* pixels)
{
    ForEachVisiblePixel(Rect::Between(x1, y1, x2, y2), [&](int x, int y, int index) {
        // Any value but 0 lights the pixel. Without `kOpaque`, the 0 pixels are skipped;
        // `sprite_transparent` plays no part here.
        const bool lit = GetNibble(pixels, index) != 0;
        if (lit || transparent == kOpaque)
            SetLit(x, y, lit);
    });
}

void ReadBuffer2Fast(int x1, int y1, int x2, int y2, uint8_t* pixels)
{
    const Rect area = Rect::Between(x1, y1, x2, y2);
    FillNibbles(pixels, 0, area.PixelCount(), 0);
    // A lit pixel reads as 15, so a value such as 1 drawn here comes back as 15.
    ForEachVisiblePixel(area, [&](int x, int y, int index) { SetNibble(pixels, index, IsLit(x, y) ? kLitNibble : 0); });
}

} // namespace

uint8_t* FRAMEBUFFER;
uint8_t* WriteBuf;
uint8_t sprite_transparent;

// `IsDrawingOnNibbles` recognises this driver by its `DrawBuffer16Fast` entry, so that routine
// must not be shared with a driver of another depth.
constexpr DisplayDriver kDriver16 = {DrawPixel16,  DrawRectangle16, DrawBitmap16, ScrollLCD16,      DrawBuffer16,
                                     ReadBuffer16, DrawBuffer16,    ReadBuffer16, DrawBuffer16Fast, ReadBuffer16Fast};

constexpr DisplayDriver kDriver2 = {DrawPixel2,  DrawRectangle2, DrawBitmap2, ScrollLCD2,      DrawBuffer2,
                                    ReadBuffer2, DrawBuffer2,    ReadBuffer2, DrawBuffer2Fast, ReadBuffer2Fast};

Rect ShiftRows(int lines, int height, size_t row_bytes)
{
    // Capped at the height, so a larger count moves nothing and frees the whole area.
    const int distance = std::min(std::abs(lines), height);
    uint8_t* top = Target();
    uint8_t* lower = top + distance * row_bytes;
    // With height 240, 16 lines move rows 16 to 239 up to row 0 and free rows 224 to 239; -16
    // moves rows 0 to 223 down and frees rows 0 to 15. Source and destination overlap, hence
    // `memmove`. The freed rows keep their old pixels until the caller fills them.
    std::memmove(lines > 0 ? top : lower, lines > 0 ? lower : top, (height - distance) * row_bytes);
    return Rect::OfSize(0, lines > 0 ? height - distance : 0, HRes, distance);
}

} // namespace fw
