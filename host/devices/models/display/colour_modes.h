// What the display can show of a program's colour, and the palettes and cell colours of the video modes.
//
// Drawing always stores a mode's default colours. The palettes and the cell colours are laid over a copy of the
// picture when it is shown, as the video hardware does while it scans.
#pragma once

#include "common/graphics/palette.h"
#include "host/devices/models/display/picture.h"

#include <array>

namespace host {

inline constexpr int kMonochromeMode = 1;
inline constexpr int kRgb555Mode = 4;
inline constexpr int kRgb332Mode = 5;
inline constexpr Pixel kRgb555Bits = 0xF8F8F8;

// A program colour as it goes into a picture.
Pixel ColourToScreenRgb(int64_t colour);

inline Pixel Rgb121PaletteColour(int64_t code)
{
    return common::kRgb121Palette[code & 15];
}

// 0 to 15 stand for the palette's entries; any other colour is itself.
inline int64_t MapPaletteIndex(int64_t colour)
{
    return colour >= 0 && colour <= 15 ? Rgb121PaletteColour(colour) : colour;
}

// RGB332 in mode 5, else RGB121.
int PackColourForMode(int64_t colour);
Pixel DefaultPaletteEntry(int index);

// The nearest colour that the board's video output has, for a palette entry or a cell.
Pixel ConvertTileColour(int64_t colour);

struct ModePalettes {
    std::array<Pixel, 256> active{};
    std::array<Pixel, 256> pending{}; // until MAP SET
    bool in_force = false;
};

inline ModePalettes g_ModePalettes;

// Mode 1 has two colours in each cell.
struct TileColours {
    static constexpr int kCellWidth = 8;
    static constexpr int kDefaultHeight = 12;
    static constexpr int kMaxCells = 4800;

    struct Cell {
        Pixel foreground;
        Pixel background;
    };

    std::array<Cell, kMaxCells + 1> cells{}; // the last serves all that lie beyond the grid
    int height = kDefaultHeight;
    int columns = 0;
    int rows = 0;
    bool in_force = false;
};

inline TileColours g_TileColours;

void ResetModePalettes();
void ComputeTileGrid();
void SetAllTileColours(int64_t foreground, int64_t background);

// All three, as a video mode starts.
void InitVideoModePalette();

void QuantiseImageToMode(Picture& picture);

} // namespace host
