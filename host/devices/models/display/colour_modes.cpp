/*
 * Reduces program colours to what the current mode can store, and lays changed palettes or cell
 * colours over a picture when it is shown. ColourToScreenRgb turns a colour into a default colour
 * of the mode, so QuantiseImageToMode can later pack the stored pixel to its code and look up the
 * active entry. The defaults and the cell grid are worked out from g_DisplayState, so its mode and
 * size must be set before InitVideoModePalette runs.
 */
#include "host/devices/models/display/colour_modes.h"

#include "host/devices/models/board.h"
#include "host/devices/models/display/display.h"

namespace host {
namespace {

bool ModeHasPalette(int mode)
{
    return mode > kMonochromeMode && mode != kRgb555Mode;
}

Pixel QuantiseColourForMode(Pixel colour)
{
    if (ModeHasPalette(g_DisplayState.VideoMode))
        return DefaultPaletteEntry(PackColourForMode(colour));
    return g_DisplayState.VideoMode == kRgb555Mode ? colour & kRgb555Bits : colour;
}

// Every default colour packs to its own code again.
void ApplyPalette(Picture& picture)
{
    for (Pixel& pixel : picture.Pixels())
        pixel = g_ModePalettes.active[PackColourForMode(pixel)];
}

void ApplyTileColours(Picture& picture)
{
    const TileColours& tiles = g_TileColours;
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            // With 80 columns and cells 12 high, pixel (17, 25) falls in cell 2 * 80 + 2 = 162. An
            // index past the table is held to the spare last cell.
            const int index = y / tiles.height * tiles.columns + x / TileColours::kCellWidth;
            const TileColours::Cell& cell = tiles.cells[std::min(index, TileColours::kMaxCells)];
            picture.Plot(x, y, picture.At(x, y) != kBlackPixel ? cell.foreground : cell.background);
        }
    }
}

} // namespace

Pixel ColourToScreenRgb(int64_t colour)
{
    const Pixel rgb = colour & kWhitePixel;
    // In monochrome anything but black turns white, however dark it is.
    if (g_DisplayState.Monochrome)
        return rgb != kBlackPixel ? kWhitePixel : kBlackPixel;
    return QuantiseColourForMode(rgb);
}

int PackColourForMode(int64_t colour)
{
    return g_DisplayState.VideoMode == kRgb332Mode ? common::PackRgb332(colour) : common::PackRgb121(colour);
}

Pixel DefaultPaletteEntry(int index)
{
    constexpr Pixel kEighths[] = {0, 36, 73, 109, 146, 182, 219, 255};
    constexpr Pixel kThird = 85;
    // The code is RRRGGGBB: 0x4A holds red 2, green 2 and blue 2, which gives 0x4949AA.
    if (g_DisplayState.VideoMode == kRgb332Mode)
        return kEighths[index >> 5 & 7] << 16 | kEighths[index >> 2 & 7] << 8 | (index & 3) * kThird;
    // One bit of red, two of green and one of blue: 10 is binary 1010, which gives 0xFF5500.
    if (g_Board.hdmi)
        return (index & 8 ? 0xFF0000 : 0) | (index >> 1 & 3) * kThird << 8 | (index & 1 ? 0xFF : 0);
    return Rgb121PaletteColour(index);
}

Pixel ConvertTileColour(int64_t colour)
{
    return g_Board.hdmi ? colour & kRgb555Bits : Rgb121PaletteColour(common::PackRgb121(colour));
}

void ResetModePalettes()
{
    for (size_t i = 0; i < g_ModePalettes.active.size(); ++i)
        g_ModePalettes.active[i] = g_ModePalettes.pending[i] = DefaultPaletteEntry(i);
    g_ModePalettes.in_force = false;
}

void ComputeTileGrid()
{
    TileColours& tiles = g_TileColours;
    // At least one column, because the row limit is divided by it. A screen of 1280 x 720 with
    // cells 12 high has 160 columns and min(60, 30) = 30 rows, so pixels from y = 360 down use the
    // spare cell.
    tiles.columns = std::max(g_DisplayState.Width / TileColours::kCellWidth, 1);
    tiles.rows =
        std::min((g_DisplayState.Height + tiles.height - 1) / tiles.height, TileColours::kMaxCells / tiles.columns);
}

void SetAllTileColours(int64_t foreground, int64_t background)
{
    const TileColours::Cell cell{ConvertTileColour(foreground), ConvertTileColour(background)};
    g_TileColours.cells.fill(cell);
    g_TileColours.in_force = cell.foreground != kWhitePixel || cell.background != kBlackPixel;
    g_DisplayState.RefreshNeeded = true;
}

void InitVideoModePalette()
{
    ResetModePalettes();
    // The grid is worked out from the cell height, so the height is reset first.
    g_TileColours.height = TileColours::kDefaultHeight;
    ComputeTileGrid();
    SetAllTileColours(kWhitePixel, kBlackPixel);
}

void QuantiseImageToMode(Picture& picture)
{
    if (g_DisplayState.VideoMode == kMonochromeMode && g_TileColours.in_force)
        ApplyTileColours(picture);
    else if (ModeHasPalette(g_DisplayState.VideoMode) && g_ModePalettes.in_force)
        ApplyPalette(picture);
}

} // namespace host
