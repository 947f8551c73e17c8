/*
 * Keeps the font table, the current font and the metrics derived from it. `SetFont` first checks
 * the slot, then stores the scaled cell size, refits the console if the display serves as one, and
 * records the code last. Drawing code goes through `FontOf`, which yields a usable font for an
 * empty slot too.
 */
#include "firmware/graphics/text/fonts.h"

#include "firmware/graphics/display.h"
#include "firmware/interpreter/errors.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

OptionRecord::ConsoleSize CellsThatFit(int pixels, int cell_size)
{
    // The divisor is raised to at least 1, because a code with scale 0 gives a cell size of 0. 320
    // pixels at 8 per cell give 40.
    constexpr int kMostCells = 255;
    return static_cast<OptionRecord::ConsoleSize>(std::min(pixels / std::max(cell_size, 1), kMostCells));
}

} // namespace

const uint8_t* FontTable[kFontSlots];
int16_t gui_font = FontCode(1);
int16_t gui_font_width = 8, gui_font_height = 12;
int16_t PromptFont = FontCode(1);

void initFonts()
{
    std::ranges::fill(FontTable, nullptr);
    std::ranges::copy(common::kBuiltInFonts, FontTable);
}

bool HasFont(int number)
{
    return number <= common::kBuiltInFontCount || FontTable[number - 1];
}

void SetFont(int code)
{
    const int number = FontNumberOf(code);
    if (!HasFont(number))
        error("Invalid font number #%", number);
    gui_font_width = static_cast<int16_t>(GetFontWidth(code));
    gui_font_height = static_cast<int16_t>(GetFontHeight(code));
    if (Option.DISPLAY_CONSOLE && !DisplayArea().IsEmpty()) {
        Option.Height = CellsThatFit(ConsoleAreaHeight(), gui_font_height);
        Option.Width = CellsThatFit(HRes, gui_font_width);
    }
    gui_font = static_cast<int16_t>(code);
}

common::FontView FontOf(int code)
{
    const int slot = FontNumberOf(code) - 1;
    // The table comes first, so a program's font can replace a built-in one.
    if (FontTable[slot])
        return common::FontView(FontTable[slot]);
    return common::FontView(common::kBuiltInFonts[slot < common::kBuiltInFontCount ? slot : 0]);
}

int GetFontWidth(int code)
{
    return FontOf(code).Width() * FontScaleOf(code);
}

int GetFontHeight(int code)
{
    return FontOf(code).Height() * FontScaleOf(code);
}

} // namespace fw
