/*
 * Draws characters and justified strings in five orientations, all relative to the shared text
 * position `CurrentX`, `CurrentY`. `GUIPrintString` puts the anchor there, lets `Justify` shift it
 * to the first character, then prints byte by byte. `GUIPrintChar` settles the colours and the
 * font, builds a `Cell`, draws it and moves the position on, so each character starts where the
 * last one ended. `Cell` holds the geometry that differs between orientations, and the drawing
 * functions ask it for places and bit indexes.
 */
#include "firmware/graphics/gui/keypads.h"
#include "firmware/graphics/text/text.h"

#include "firmware/graphics/scratch.h"
#include "firmware/graphics/shapes/shapes.h"
#include "firmware/graphics/text/fonts.h"

#include <utility>

namespace fw {
namespace {

// The large digits have no other glyphs: their signs are borrowed from font 1, their point and degree sign are drawn.
constexpr int kDigitsFont = 6;
constexpr int kBorrowedSignScale = 4;
constexpr uint8_t kDegreeSign = '`';

// Where one character goes.
struct Cell {
    common::FontView font;
    int scale;
    TextOrientation orientation;

    int Width() const { return font.Width() * scale; }
    int Height() const { return font.Height() * scale; }
    bool IsSideways() const { return orientation == TextOrientation::Up || orientation == TextOrientation::Down; }

    // Its top-left pixel on the display.
    Point Origin() const
    {
        // Inverted text grows left and up, so the text position is the cell's bottom right pixel.
        // At x = 100 a cell 8 wide starts at 93 and covers 93 to 100. Down likewise has its right
        // edge on the text position.
        switch (orientation) {
        case TextOrientation::Inverted: return {CurrentX + 1 - Width(), CurrentY + 1 - Height()};
        case TextOrientation::Up: return {CurrentX, CurrentY - Width()};
        case TextOrientation::Down: return {CurrentX + 1 - Height(), CurrentY};
        default: return {CurrentX, CurrentY};
        }
    }

    // The point on the character's middle line that lies `depth` pixels below its top.
    Point OnMiddleLine(int depth) const
    {
        const Point origin = Origin();
        // An inverted character has its top at the bottom of the cell, and one that reads
        // downwards has it at the right. Depth is then measured back from the far edge: in a cell
        // 50 high, depth 9 lies 41 pixels from the origin.
        const bool top_is_far = orientation == TextOrientation::Inverted || orientation == TextOrientation::Down;
        const int along = top_is_far ? Height() - depth : depth;
        if (IsSideways())
            return {origin.x + along, origin.y + Width() / 2};
        return {origin.x + Width() / 2, origin.y + along};
    }

    // The index in the turned bitmap of a bit of the upright glyph.
    int TurnedIndex(int column, int row) const
    {
        // A sideways bitmap has rows as long as the glyph is high. For an 8 by 12 glyph, the
        // upright top left bit goes to index 84 for Up, the start of the last row, to 11 for Down,
        // the end of the first row, and to 95 for Inverted, the very last bit.
        const int width = font.Width();
        const int height = font.Height();
        if (orientation == TextOrientation::Up)
            return (width - 1 - column) * height + row;
        if (orientation == TextOrientation::Down)
            return column * height + height - 1 - row;
        return (height - 1 - row) * width + width - 1 - column;
    }
};

void DrawTurnedGlyph(const Cell& cell, uint8_t character, int foreground, int background)
{
    int width = cell.font.Width();
    int height = cell.font.Height();
    // One bit per pixel with no padding between rows, rounded up to whole bytes. The loop only
    // sets bits, so it relies on the buffer starting out as zeros.
    const std::span<uint8_t> bits = TakeScratch<uint8_t>((width * height + 7) / 8);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const int index = cell.TurnedIndex(column, row);
            // The highest bit of a byte is the leftmost pixel: index 10 is mask 0x20 in byte 1.
            if (cell.font.IsSet(character, column, row))
                bits[index / 8] |= 0x80 >> index % 8;
        }
    }
    // Swapped only now, because the loop above walks the upright glyph. `DrawBitmap` needs the
    // size of the turned one.
    if (cell.IsSideways())
        std::swap(width, height);
    const Point origin = cell.Origin();
    DrawBitmap(origin.x, origin.y, width, height, cell.scale, foreground, background, bits.data());
    ReleaseScratch(bits);
}

void DrawGlyph(const Cell& cell, uint8_t character, int foreground, int background)
{
    const auto [x, y] = cell.Origin();
    // A character without a glyph still clears its cell, unless the background is transparent, and
    // the caller still advances past it.
    if (!cell.font.Has(character)) {
        const bool sideways = cell.IsSideways();
        if (background != kNoColour) {
            DrawRectangle(x, y, x + (sideways ? cell.Height() : cell.Width()),
                          y + (sideways ? cell.Width() : cell.Height()), background);
        }
    } else if (cell.orientation == TextOrientation::Normal || cell.orientation == TextOrientation::Stacked) {
        DrawBitmap(x, y, cell.font.Width(), cell.font.Height(), cell.scale, foreground, background,
                   cell.font.Glyph(character));
    } else {
        DrawTurnedGlyph(cell, character, foreground, background);
    }
}

void DrawDigitsFontMark(const Cell& cell, uint8_t character, int colour)
{
    // Distances are in unscaled font pixels times the scale. At scale 2 the point's centre is 14
    // pixels above the bottom of the character with a radius of 8. `OnMiddleLine` turns these
    // depths, so the marks follow the orientation.
    if (character == '.') {
        const Point centre = cell.OnMiddleLine(cell.Height() - 7 * cell.scale);
        DrawCircle(centre.x, centre.y, 4 * cell.scale, 0, colour, colour, 1.0);
    } else if (character == kDegreeSign) {
        const Point centre = cell.OnMiddleLine(9 * cell.scale);
        DrawCircle(centre.x, centre.y, 6 * cell.scale, 2 * cell.scale, colour, kNoColour, 1.0);
    }
}

void MoveTextPosition(int dx, int dy)
{
    CurrentX = static_cast<int16_t>(CurrentX + dx);
    CurrentY = static_cast<int16_t>(CurrentY + dy);
}

void AdvancePast(const Cell& cell)
{
    // Stacked letters stand upright but follow one another downwards, so they advance by the
    // height. The others advance by the width in their reading direction.
    switch (cell.orientation) {
    case TextOrientation::Normal: return MoveTextPosition(cell.Width(), 0);
    case TextOrientation::Stacked: return MoveTextPosition(0, cell.Height());
    case TextOrientation::Inverted: return MoveTextPosition(-cell.Width(), 0);
    case TextOrientation::Up: return MoveTextPosition(0, -cell.Width());
    case TextOrientation::Down: return MoveTextPosition(0, cell.Width());
    }
}

// Moves the text position from the anchor to where the first character goes.
void Justify(Justification justification, int font, int length)
{
    // The scale is already in these sizes. Left or Top shifts by nothing, Centre or Middle by half
    // and Right or Bottom by the full extent: five characters 8 wide, centred, start 20 pixels
    // left of the anchor.
    const int width = GetFontWidth(font);
    const int height = GetFontHeight(font);
    // The enumerators count halves of the text's extent.
    const auto across = [&](int extent) { return extent * static_cast<int>(justification.horizontal) / 2; };
    const auto down = [&](int extent) { return extent * static_cast<int>(justification.vertical) / 2; };
    switch (justification.orientation) {
    case TextOrientation::Normal: return MoveTextPosition(-across(width * length), -down(height));
    case TextOrientation::Stacked: return MoveTextPosition(-across(width), -down(height * length));
    case TextOrientation::Inverted: return MoveTextPosition(across(width * length), down(height));
    // Sideways text runs along y, so the horizontal choice works on the cell height and the
    // vertical one on the length of the string.
    case TextOrientation::Up: return MoveTextPosition(-across(height), down(width * length));
    case TextOrientation::Down: return MoveTextPosition(across(height), -down(width * length));
    }
}

} // namespace

int16_t CurrentX, CurrentY;
int PrintPixelMode;

void GUIPrintChar(int font, int foreground, int background, uint8_t character, TextOrientation orientation)
{
    // The swap must come before the background is dropped. In the reverse transparent mode the
    // glyph is then drawn in the old background colour, and the old foreground is what disappears.
    if (PrintPixelMode == kPixelModeReverse || PrintPixelMode == kPixelModeReverseTransparent)
        std::swap(foreground, background);
    if (PrintPixelMode == kPixelModeTransparent || PrintPixelMode == kPixelModeReverseTransparent)
        background = kNoColour;

    const bool is_digits_font = FontNumberOf(font) == kDigitsFont;
    const bool is_borrowed = is_digits_font && (character == '+' || character == '-' || character == '=');
    // A borrowed sign takes font 1 at four times the requested scale, so scale 2 becomes 8. The
    // position then advances by this cell's width.
    const Cell cell = {FontOf(is_borrowed ? FontCode(1) : font),
                       FontScaleOf(font) * (is_borrowed ? kBorrowedSignScale : 1), orientation};
    DrawGlyph(cell, character, foreground, background);
    // Drawn after the glyph step, which may have filled the cell with the background and would
    // otherwise cover the mark.
    if (is_digits_font)
        DrawDigitsFontMark(cell, character, foreground);
    AdvancePast(cell);
}

void GUIPrintString(int x, int y, int font, Justification justification, int foreground, int background,
                    std::string_view text)
{
    CurrentX = static_cast<int16_t>(x);
    CurrentY = static_cast<int16_t>(y);
    Justify(justification, font, static_cast<int>(text.size()));
    bool is_reversed = false;
    // The unsigned type matters: a plain `char` may be negative and would then never equal 255.
    for (const uint8_t character : text) {
        // A second marker directly after the first fails this test and is printed itself, in
        // swapped colours.
        if (character == kReverseNextCharacter && !is_reversed && FormatBoxIsBeingDrawn()) {
            is_reversed = true;
            continue;
        }
        GUIPrintChar(font, is_reversed ? background : foreground, is_reversed ? foreground : background, character,
                     justification.orientation);
        is_reversed = false;
    }
}

} // namespace fw
