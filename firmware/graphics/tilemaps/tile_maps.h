// Tile maps: grids of tile numbers, each a rectangle of a picture in a slot, and the simple sprites that show one tile.
#pragma once

#include "firmware/graphics/statements/form_arguments.h"

#include <array>
#include <cstdint>

namespace fw {

inline constexpr int kTileMaps = 4;
inline constexpr int kLongestMapSide = 10000;
inline constexpr int kHighestTile = 65535;

// Tile 1 is at the top left.
struct TileSheet {
    NibbleImage picture;
    int tile_width;
    int tile_height;
    int tiles_per_row;
};

struct TileGrid {
    uint16_t* cells; // on the heap, row by row; 0 is an empty cell
    int columns;
    int rows;

    Rect Area() const { return Rect::OfSize(0, 0, columns, rows); }
    uint16_t& At(int column, int row) const { return cells[Area().IndexOf(column, row)]; }
};

struct TileMapRecord {
    TileSheet sheet;
    TileGrid grid;
    uint16_t* attributes; // on the heap, from tile 1
    int attribute_count;
    Point view; // the pixel of the map at the window's top left

    bool IsActive() const { return grid.cells != nullptr; }
    int AttributeOf(int tile) const { return tile <= attribute_count ? attributes[tile - 1] : 0; }

    // The columns and rows under a rectangle of the map's pixels; they may lie outside the grid.
    Rect CellsUnder(const Rect& pixels) const;
    void Release();
};

struct TileMapSprite {
    const TileMapRecord* map; // null while the sprite does not exist
    Point position;
    int tile;

    Rect Area() const { return Rect::OfSize(position.x, position.y, map->sheet.tile_width, map->sheet.tile_height); }
};

extern std::array<TileMapRecord, kTileMaps> tilemaps;
extern std::array<TileMapSprite, kHighestBufferNumber> tile_sprites;

// The map or sprite that an argument numbers. The second and third raise an error unless it has been created.
TileMapRecord& GetMapRecord(Text argument);
TileMapRecord& GetTileMap(Text argument);
TileMapSprite& GetTileSprite(Text argument);

// These two return a table on the heap: the values of the DATA statements from a label on, and a ".map" file's grid
// (without cells when the file is missing and that does not abort).
uint16_t* tilemap_read_data(Text label, int count);
TileGrid ReadMapFile(char* name);

} // namespace fw
