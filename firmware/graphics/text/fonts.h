// The font table and the current font. A font code is (font number - 1) << 4 | scale.
#pragma once

#include "common/graphics/fonts.h"

#include <cstdint>

namespace fw {

inline constexpr int kFontSlots = 16;
inline constexpr int kMaxFontScale = 15;

constexpr int FontCode(int number, int scale = 1)
{
    return (number - 1) << 4 | scale;
}
constexpr int FontNumberOf(int code)
{
    return (code >> 4 & 0xF) + 1;
}
constexpr int FontScaleOf(int code)
{
    return code & 0xF;
}

// Font n is entry n - 1, null while there is none. DEFINEFONT blocks are entered after `initFonts`.
extern const uint8_t* FontTable[kFontSlots];

extern int16_t gui_font;
extern int16_t gui_font_width, gui_font_height; // the scale included
extern int16_t PromptFont;                      // restored at the prompt

// Leaves the built-in fonts and nothing else in the table.
void initFonts();

bool HasFont(int number);

// Also sets the console's size while the display is the console. Raises an error for an empty slot.
void SetFont(int code);

// Forgets the fonts of the last program, and selects another font if the current one has gone with them.
void ForgetProgramFonts();

// A font that has gone with its program reads as font 1.
common::FontView FontOf(int code);
int GetFontWidth(int code);
int GetFontHeight(int code);

} // namespace fw
