// Six bits a pixel, five pixels to a 32-bit word, rows of `HRes` / 5 words. A channel's two bits come from the top of
// its byte and read back as 0, 85, 170 or 255.
#include "firmware/video/rgb222_display.h"

#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/graphics/bitmap.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/memory/memory_display.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/interpreter/basic.h"
#include "firmware/system/options/option_record.h"
#include "firmware/video/memory_screen.h"

#include <array>
#include <cstring>

namespace fw {
namespace {

// With five pixels of six bits, a word uses its low 30 bits and the top two stay clear.
constexpr int kPixelsPerWord = 5;
// Pairs the longest row, 720 / 5 = 144 words, with the tallest screen, 480 rows, which makes 69120
// words: enough for both 720 x 400 and 640 x 480.
constexpr int kLargestWords = 720 / kPixelsPerWord * 480;

alignas(4) constinit uint32_t vga222_memory[kEdition.has_buffered_panels ? kLargestWords : 1] = {};

constexpr std::array<int, 5> pixel_shifts = {0, 6, 12, 18, 24};

// Takes a 24-bit colour and keeps the top two bits of each channel: red in bits 5-4, green in 3-2,
// blue in 1-0. 0xFF8040 gives 0x30 | 0x08 | 0x01 = 0x39, which reads back as 0xFFAA55.
constexpr uint32_t Pack222(int colour)
{
    return (colour >> 18 & 0x30) | (colour >> 12 & 0x0C) | (colour >> 6 & 0x03);
}

// The 64 colours, by their 6-bit value.
constexpr std::array<int, 64> MakeColourTable()
{
    std::array<int, 64> table{};
    for (int v = 0; v < 64; ++v)
        table[v] = rgb((v >> 4 & 3) * 85, (v >> 2 & 3) * 85, (v & 3) * 85);
    return table;
}

// Reading a pixel and packing the result again gives the same six bits, since 0, 85, 170 and 255
// have the top bits 00, 01, 10 and 11.
constexpr std::array<int, 64> colour_table = MakeColourTable();

uint32_t* Words()
{
    return reinterpret_cast<uint32_t*>(FRAMEBUFFER);
}

int WordsPerRow()
{
    // The division drops a remainder, so the width has to be a multiple of 5; otherwise the last
    // pixels of a row would fall into the first word of the next.
    return HRes / kPixelsPerWord;
}

uint32_t& WordOf(int x, int y)
{
    // Does no bounds check: callers clip first.
    return Words()[static_cast<size_t>(y) * WordsPerRow() + x / kPixelsPerWord];
}

uint32_t ValueAt(int x, int y)
{
    return WordOf(x, y) >> pixel_shifts[x % kPixelsPerWord] & 0x3F;
}

// Replaces one pixel and leaves the other four of its word alone. The value must fit six bits, or
// it would spill into the next pixel. x = 7 is the third pixel of word 1, at shift 12.
void Store(int x, int y, uint32_t value)
{
    const int shift = pixel_shifts[x % kPixelsPerWord];
    uint32_t& word = WordOf(x, y);
    word = (word & ~(0x3Fu << shift)) | value << shift;
}

void DrawPixel222(int x, int y, int colour)
{
    if (DisplayArea().Contains(x, y))
        Store(x, y, Pack222(colour));
}

void DrawRectangle222(int x1, int y1, int x2, int y2, int colour)
{
    const Rect area = ClampToDisplay(x1, y1, x2, y2);
    const uint32_t value = Pack222(colour);
    // The factor has bits 0, 6, 12, 18 and 24 set, so the product repeats the six bits in all five
    // places.
    const uint32_t whole = value * 0x01041041u;
    for (int y = area.top; y <= area.bottom; ++y) {
        int x = area.left;
        // Single pixels up to a word boundary, then whole words, then the rest. From x = 3 to 16
        // that is 3 and 4 singly, the words at 5 and 10, then 15 and 16 singly.
        for (; x <= area.right && x % kPixelsPerWord; ++x)
            Store(x, y, value);
        for (; x + kPixelsPerWord - 1 <= area.right; x += kPixelsPerWord)
            WordOf(x, y) = whole;
        for (; x <= area.right; ++x)
            Store(x, y, value);
    }
}

void DrawBitmap222(int x, int y, int width, int height, int scale, int foreground, int background,
                   const uint8_t* bits)
{
    // Store checks no bounds, so this relies on ForEachPixel to pass only positions on the screen.
    Bitmap{x, y, width, height, scale, bits}.ForEachPixel(
        foreground, background, [](int column, int row, int colour) { Store(column, row, Pack222(colour)); });
}

// A count beyond the height clears the screen.
void ScrollLCD222(int lines)
{
    if (lines == 0)
        return;
    // The row length is in bytes: 640 pixels take 128 words, so 512 bytes.
    const Rect vacated = ShiftRows(lines, VRes, static_cast<size_t>(WordsPerRow()) * sizeof(uint32_t));
    if (!vacated.IsEmpty())
        FillRect(vacated, PromptBC);
}

void DrawBuffer222(int x1, int y1, int x2, int y2, const uint8_t* pixels)
{
    const Rect area = ClampToDisplay(x1, y1, x2, y2);
    ForEachPixelOf(area, [&](int x, int y) { Store(x, y, Pack222(LoadPixel(pixels, area.IndexOf(x, y)))); });
}

void ReadBuffer222(int x1, int y1, int x2, int y2, uint8_t* pixels)
{
    const Rect area = ClampToDisplay(x1, y1, x2, y2);
    // The buffer is filled by position within the clamped rectangle, with whole colours rather
    // than six-bit values.
    ForEachPixelOf(area,
                   [&](int x, int y) { StorePixel(pixels, area.IndexOf(x, y), colour_table[ValueAt(x, y)]); });
}

// The blit entries share the functions of the plain buffers, so a blit buffer holds full colours
// on this display too.
constexpr DisplayDriver kDriver222 = {
    .draw_pixel = DrawPixel222,
    .draw_rectangle = DrawRectangle222,
    .draw_bitmap = DrawBitmap222,
    .scroll = ScrollLCD222,
    .draw_buffer = DrawBuffer222,
    .read_buffer = ReadBuffer222,
    .draw_blit_buffer = DrawBuffer222,
    .read_blit_buffer = ReadBuffer222,
};

struct Keyword {
    const char* name;
    DisplayType type;
};

constexpr Keyword kKeywords[] = {
    {"VGA222_640x480", kVga222_640}, {"VGA222_640", kVga222_640}, {"VGA222_320x240", kVga222_320},
    {"VGA222_320", kVga222_320},     {"VGA222_720x400", kVga222_720}, {"VGA222_720", kVga222_720},
    {"VGA222_360x200", kVga222_360}, {"VGA222_360", kVga222_360},
};

// Guards the host's view: without a frame buffer and a width, there are no pixels to read.
bool IsShown()
{
    return kEdition.has_buffered_panels && IsRgb222Display(Option.DISPLAY_TYPE) && FRAMEBUFFER && HRes > 0;
}

} // namespace

void ConfigDisplay222(const uint8_t* text)
{
    if constexpr (!kEdition.has_buffered_panels)
        return;
    const Arguments args(text, 13);
    const Keyword* chosen = nullptr;
    for (const Keyword& keyword : kKeywords) {
        if (args.Is(0, keyword.name)) {
            chosen = &keyword;
            break;
        }
    }
    // An unknown keyword returns quietly with the options untouched; after a match, a wrong
    // argument count is a syntax error.
    if (!chosen)
        return;
    if (args.size() != 3)
        SyntaxError();
    const int hsync = getpinarg(args[1]);
    const int blue = getpinarg(args[2]);
    // Two neighbouring GPIOs from the HSYNC pin and six from the first colour pin are checked, and
    // all of them before the first option is written. A colour pin on GPIO 10 claims 10 to 15.
    CheckPinIsFree(hsync);
    CheckPinIsFree(blue);
    CheckPinIsFree(PINMAP[GpioOf(hsync) + 1]);
    for (int gpio = 1; gpio < 6; ++gpio)
        CheckPinIsFree(PINMAP[GpioOf(blue) + gpio]);
    Option.DISPLAY_ORIENTATION = kLandscape;
    Option.DISPLAY_TYPE = chosen->type;
    Option.VGA_HSYNC = static_cast<uint8_t>(hsync);
    Option.VGA_BLUE = static_cast<uint8_t>(blue);
    // The 640 and 320 types share one clock, the 720 and 360 types the other.
    Option.CPU_Speed = chosen->type == kVga222_640 || chosen->type == kVga222_320 ? 252'000 : 283'200;
}

void InitDisplay222()
{
    if (!kEdition.has_buffered_panels || !IsRgb222Display(Option.DISPLAY_TYPE))
        return;
    const DisplayDetail& row = DetailsOf(Option.DISPLAY_TYPE);
    if (row.width == 0)
        return;
    FRAMEBUFFER = reinterpret_cast<uint8_t*>(vga222_memory);
    // Clears the whole array, not just the part that the configured size uses.
    std::memset(vga222_memory, 0, sizeof vga222_memory);
    SetPanelSize(row.width, row.height);
    InstallDisplayDriver(kDriver222);
    WriteBuf = nullptr;
    ResetDisplay();
    // Clearing comes last, since drawing needs the frame buffer, the size and the driver set
    // above.
    ClearScreen(Option.DefaultBC);
}

int Rgb222DisplayInfo(int* w, int* h, int* frames)
{
    return MemoryScreenInfo(IsShown(), w, h, frames);
}

// The screen as the monitor shows it.
int Rgb222DisplayFrame(uint32_t* px, int max)
{
    return CopyMemoryScreen(IsShown(), px, max, [](int x, int y) { return colour_table[ValueAt(x, y)]; });
}

} // namespace fw
