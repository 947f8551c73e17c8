// Tile maps: grids of tile numbers that are drawn from a sheet in a flash slot, and single tiles as sprites.
#pragma once

#include "host/devices/models/display/display.h"

namespace host {

inline constexpr int kTilemapCount = 4;
inline constexpr int kTilemapSpriteCount = 64;

struct TilemapRecord {
    bool made = false;
    int slot = 0;
    int64_t tile_width = 0;
    int64_t tile_height = 0;
    int64_t tiles_per_row = 0; // of the sheet
    int64_t columns = 0;
    int64_t rows = 0;
    int64_t view_x = 0;
    int64_t view_y = 0;
    std::vector<uint16_t> cells;     // row by row; tile 0 is empty
    std::vector<int32_t> attributes; // of tile 1 and onwards

    // The map's cells that an area of its pixels covers.
    Area CellsUnder(const Area& pixels) const;

    // 0 outside the map, and for a tile that has no attributes.
    int GetMapTile(int64_t column, int64_t row) const;
    int64_t AttributesOf(int64_t tile) const;

    // The first tile under the area, row by row; with a mask, the first that has one of those attributes.
    int FirstTileUnder(const Area& pixels, std::optional<int64_t> mask) const;

    // `see_through` is a palette number, or -1. The sheet's colours are drawn as they are.
    void DrawTile(Picture& picture, int64_t tile, int64_t x, int64_t y, const Area& clip, int64_t see_through) const;
    void DrawView(Picture& picture, const Area& window, int64_t see_through) const;
};

struct TilemapSpriteRecord {
    bool made = false;
    int map = 0;
    int64_t tile = 0;
    int64_t x = 0;
    int64_t y = 0;

    Area Place() const;
};

// Both by number.
inline std::array<TilemapRecord, kTilemapCount + 1> g_TilemapTable;
inline std::array<TilemapSpriteRecord, kTilemapSpriteCount + 1> g_TilemapSprites;

void ResetAllTilemaps();

} // namespace host
