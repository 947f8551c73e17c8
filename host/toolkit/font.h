// Fonts, described by value and made on demand.
#pragma once

#include "host/toolkit/geometry.h"

#include <string>
#include <string_view>

namespace ui {

// The settings file uses these two names. Where they are not installed, the system's own fonts stand in.
inline constexpr char kInterfaceFontName[] = "Segoe UI";
inline constexpr char kFixedFontName[] = "Consolas";

// Style bits, with the values that the settings file holds.
inline constexpr int kUnderline = 0x4;
inline constexpr int kStrikeOut = 0x8;
inline constexpr int kBold = 0x100;
inline constexpr int kItalic = 0x200;

struct Font {
    std::string name = kInterfaceFontName;
    int points = 9;
    int style = 0;
    bool operator==(const Font&) const = default;
};

inline Font InterfaceFont(int points = 9, int style = 0)
{
    return {kInterfaceFontName, points, style};
}

inline Font FixedFont(int points = 10, int style = 0)
{
    return {kFixedFontName, points, style};
}

// The installed family that draws this name.
std::string ResolveFontName(std::string_view name);

// For the captions beside toolbar icons.
Font ToolbarCaptionFont();

// The size of one line of text.
Size MeasureText(const Font& font, std::string_view text);

// The character cell: the width of a capital M and the height of a line.
Size MeasureFontCell(const Font& font);

} // namespace ui
