/*
 * Looks up and draws the tiles of maps whose cells hold tile numbers from 1, with 0 for an empty
 * cell. Searching and drawing both turn a pixel area into a range of cells, cut to the map, and
 * walk it row by row. The tile images come from a flash image slot, and maps and their sprites are
 * cleared through a run hook.
 */
#include "host/interpreter/graphics/tile_maps.h"

#include "host/devices/models/display/colour_modes.h"
#include "host/interpreter/core/run/hooks.h"

namespace host {
namespace {

int64_t FloorDivide(int64_t a, int64_t b)
{
    // Rounds down where plain division rounds towards zero: -1 / 16 gives -1, not 0, so pixels
    // left of the map don't count as column 0. A size below 1 gives 0 instead of a division by
    // zero.
    return b < 1 ? 0 : a / b - (a % b < 0);
}

const RunReset kReset{ResetAllTilemaps};

} // namespace

Area TilemapRecord::CellsUnder(const Area& pixels) const
{
    if (pixels.IsEmpty())
        return {};
    return Area::Between(FloorDivide(pixels.x, tile_width), FloorDivide(pixels.y, tile_height),
                         FloorDivide(pixels.Right() - 1, tile_width), FloorDivide(pixels.Bottom() - 1, tile_height))
        .Within({0, 0, columns, rows});
}

int TilemapRecord::GetMapTile(int64_t column, int64_t row) const
{
    return column >= 0 && column < columns && row >= 0 && row < rows ? cells[row * columns + column] : 0;
}

int64_t TilemapRecord::AttributesOf(int64_t tile) const
{
    return tile >= 1 && tile <= std::ssize(attributes) ? attributes[tile - 1] : 0;
}

int TilemapRecord::FirstTileUnder(const Area& pixels, std::optional<int64_t> mask) const
{
    const Area covered = CellsUnder(pixels);
    for (int64_t row = covered.y; row < covered.Bottom(); ++row) {
        for (int64_t column = covered.x; column < covered.Right(); ++column) {
            // With a mask, one shared attribute bit is enough. A tile without attributes can't
            // match.
            if (const int tile = GetMapTile(column, row); tile != 0 && (!mask || AttributesOf(tile) & *mask))
                return tile;
        }
    }
    return 0;
}

void TilemapRecord::DrawTile(Picture& picture, int64_t tile, int64_t x, int64_t y, const Area& clip,
                             int64_t see_through) const
{
    if (!made || tile < 1)
        return;
    const Picture& sheet = g_FlashImageSlots[slot];
    // With 8 tiles of 16 by 16 in a row, tile 10 has index 9 and lies at (16, 16) in the sheet.
    const Area part{(tile - 1) % tiles_per_row * tile_width, (tile - 1) / tiles_per_row * tile_height, tile_width,
                    tile_height};
    const auto key = static_cast<Pixel>(MapPaletteIndex(see_through));
    if (sheet.Holds(part))
        picture.Compose(sheet, part, x, y, {}, clip,
                        [key](Pixel& target, Pixel colour) { target = colour == key ? target : colour; });
}

void TilemapRecord::DrawView(Picture& picture, const Area& window, int64_t see_through) const
{
    const Area shown = window.Within(picture.Bounds());
    const int64_t left = window.x - view_x; // where the map's corner falls on the picture
    const int64_t top = window.y - view_y;
    // With the window at x = 20 and view_x = 50, left is -30, so the window starts at map pixel
    // 50. For tiles 16 wide that is column 3, drawn from x = 18 and cut at 20 by the clip.
    const Area covered = CellsUnder({shown.x - left, shown.y - top, shown.width, shown.height});
    for (int64_t row = covered.y; row < covered.Bottom(); ++row) {
        for (int64_t column = covered.x; column < covered.Right(); ++column)
            DrawTile(picture, GetMapTile(column, row), left + column * tile_width, top + row * tile_height, shown,
                     see_through);
    }
}

Area TilemapSpriteRecord::Place() const
{
    return {x, y, g_TilemapTable[map].tile_width, g_TilemapTable[map].tile_height};
}

void ResetAllTilemaps()
{
    g_TilemapTable.fill({});
    g_TilemapSprites.fill({});
}

} // namespace host
