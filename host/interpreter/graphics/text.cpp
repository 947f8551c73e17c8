/*
 * Draws text from bitmap fonts, one filled square for each set bit, and keeps the console's echo
 * on the display. A HostFont is a view of a font's bytes, picked by number, with a program's own
 * font taking precedence over a built-in one. Characters are laid out as a line running across,
 * and each part is then turned into its final place. Text screen cells and the echo share one path
 * that paints the background before the character, while plain text leaves the background alone.
 */
#include "host/interpreter/graphics/text.h"

#include "common/graphics/fonts.h"
#include "host/devices/models/display/colour_modes.h"
#include "host/devices/models/display/display.h"
#include "host/interpreter/core/program/preparation.h"

namespace host {
namespace {

constexpr size_t kHeaderSize = common::FontView::kHeaderSize;

bool IsDefined(int64_t number)
{
    if (number < 1 || number > kFontSlots)
        return false;
    const std::vector<uint8_t>& block = g_DefinedFonts[number];
    // The first two bytes are the cell's width and height. Refusing zero here keeps ConsoleNewLine
    // from dividing by a zero height.
    return block.size() >= kHeaderSize && block[0] > 0 && block[1] > 0;
}

std::span<const uint8_t> FontData(int64_t number)
{
    if (IsDefined(number))
        return g_DefinedFonts[number];
    // Font 8 is at index 7, and a number out of range, such as 0, falls back to index 0, which is
    // font 1.
    const uint8_t* data = common::kBuiltInFonts[number >= 1 && number <= kBuiltinHostFonts ? number - 1 : 0];
    const common::FontView font(data);
    return {data, kHeaderSize + font.CharacterCount() * font.Width() * font.Height() / 8};
}

// Where a part of text that runs across goes when the text, of size `line`, is turned.
Area Turned(const Area& part, const Area& line, TextDirection direction)
{
    const int64_t from_end = line.width - part.Right();
    const int64_t from_bottom = line.height - part.Bottom();
    switch (direction) {
    case TextDirection::Inverted: return {from_end, from_bottom, part.width, part.height};
    case TextDirection::Up: return {part.y, from_end, part.height, part.width};
    case TextDirection::Down: return {from_bottom, part.x, part.height, part.width};
    default: return part;
    }
}

void ConsoleNewLine(int cell_height)
{
    ConsoleEcho& echo = g_ConsoleEcho;
    Picture& picture = DrawingPicture();
    echo.x = 0;
    echo.y += cell_height;
    if (echo.y + cell_height <= picture.Height())
        return;
    // On a picture 100 high with cells of 12 there are 8 lines, the last at y = 84. Going on from
    // there would reach 96, where no whole line fits, so y returns to 84 and the picture moves up
    // by 12. The max gives y = 0 when not even one line fits.
    echo.y = cell_height * std::max(picture.Height() / cell_height - 1, 0);
    if (cell_height >= picture.Height())
        return;
    picture.Draw(picture.Copy({0, cell_height, picture.Width(), picture.Height()}), 0, 0);
    picture.Fill({0, picture.Height() - cell_height, picture.Width(), cell_height}, ColourToScreenRgb(echo.background));
}

void DrawCell(int64_t x, int64_t y, char16_t character, const HostFont& font, int64_t scale, int64_t foreground,
              int64_t background)
{
    Picture& picture = DrawingPicture();
    picture.Fill({x, y, font.CellWidth() * scale, font.CellHeight() * scale}, ColourToScreenRgb(background));
    DrawBitmapText(picture, x, y, {&character, 1}, font, scale, ColourToScreenRgb(foreground));
}

} // namespace

HostFont::HostFont(int64_t number) : data_(FontData(number)) {}

bool HostFont::Exists(int64_t number)
{
    return (number >= 1 && number <= kBuiltinHostFonts) || IsDefined(number);
}

bool HostFont::IsSet(char16_t character, int column, int row) const
{
    const common::FontView font(data_.data());
    if (!font.Has(character))
        return false;
    // Bits run on from row to row without padding, highest bit first. In an 8 by 12 font, the
    // second character's row 1, column 3 is bit (12 + 1) * 8 + 3 = 107, found in byte 13 under the
    // mask 0x10.
    const size_t bit = ((character - font.FirstCharacter()) * CellHeight() + row) * CellWidth() + column;
    return kHeaderSize + bit / 8 < data_.size() && data_[kHeaderSize + bit / 8] & 0x80 >> bit % 8;
}

Area TextBox(size_t length, const HostFont& font, int64_t scale, TextDirection direction)
{
    const int64_t width = font.CellWidth() * scale;
    const int64_t height = font.CellHeight() * scale;
    const auto count = static_cast<int64_t>(length);
    if (direction == TextDirection::Vertical)
        return {0, 0, width, count * height};
    const Area line{0, 0, count * width, height};
    // Turning the whole line within itself gives the size with its corner at (0, 0): three 8 by 12
    // characters at scale 2 take 48 by 24 across, and 24 by 48 for Up or Down.
    return Turned(line, line, direction);
}

void DrawBitmapText(Picture& picture, int64_t x, int64_t y, std::u16string_view text, const HostFont& font,
                    int64_t scale, Pixel colour, TextDirection direction)
{
    const Area line = TextBox(text.size(), font, scale, TextDirection::Across);
    const auto place = [&](const Area& part) {
        const Area turned = Turned(part, line, direction);
        return Area{x + turned.x, y + turned.y, turned.width, turned.height};
    };

    Area cell = TextBox(1, font, scale, TextDirection::Across);
    for (const char16_t character : text) {
        // A cell wholly off the picture gets no rows, which skips its pixels, but the position
        // still moves on for the characters after it.
        const int rows = place(cell).Overlaps(picture.Bounds()) ? font.CellHeight() : 0;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < font.CellWidth(); ++column) {
                if (font.IsSet(character, column, row))
                    picture.Fill(place({cell.x + column * scale, cell.y + row * scale, scale, scale}), colour);
            }
        }
        if (direction == TextDirection::Vertical)
            cell.y += cell.height;
        else
            cell.x += cell.width;
    }
}

void DrawCharCellOnDisplay(uint16_t cell, int64_t column, int64_t row)
{
    const HostFont font(g_ScreenFont);
    const int scale = g_ScreenFontScale;
    // Character 0 is drawn as a space, so an empty cell still gets its background.
    DrawCell(column * scale * font.CellWidth(), row * scale * font.CellHeight(), cell & 0xFF ? cell & 0xFF : ' ', font,
             scale, Rgb121PaletteColour(cell >> 8), Rgb121PaletteColour(cell >> 12));
}

void EchoConsoleToDisplay(std::u16string_view text, bool newline)
{
    ConsoleEcho& echo = g_ConsoleEcho;
    if (!echo.on || g_DisplayState.PanelName.empty())
        return;
    const HostFont font(echo.font);
    for (const char16_t character : text) {
        if (character == '\r')
            echo.x = 0;
        // The line breaks before a character that doesn't fit, not after the last that does. On a
        // display 320 wide with cells of 8, the 40th character fills the line and the 41st starts
        // a new one. Other control characters draw nothing and don't move the position.
        if (character == '\n' || (character >= ' ' && echo.x + font.CellWidth() > g_DisplayState.Width))
            ConsoleNewLine(font.CellHeight());
        if (character >= ' ') {
            DrawCell(echo.x, echo.y, character, font, 1, echo.foreground, echo.background);
            echo.x += font.CellWidth();
        }
    }
    if (newline)
        ConsoleNewLine(font.CellHeight());
}

} // namespace host
