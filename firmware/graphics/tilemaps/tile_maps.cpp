/*
 * Holds the tile maps and their sprites, finds them by number, and loads cell tables from DATA
 * statements or map files. Both loaders fill a scratch buffer and hand it over with
 * `KeepTempMemory` once it is complete, after which a `TileMapRecord` can own it until `Release`.
 * File reading is layered: `SkipToValue` passes separators and comments, `tilemap_file_value`
 * reads one number, and `ReadMapSide` and `ReadCells` check the range.
 */
#include "firmware/graphics/tilemaps/tile_maps.h"

#include "common/text/ascii.h"
#include "firmware/graphics/cleanup.h"
#include "firmware/graphics/pictures/data_file.h"
#include "firmware/graphics/scratch.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/program/line_index.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/system/time/routine_checks.h"

#include <optional>

namespace fw {
namespace {

constexpr int kMostDataItems = 75; // in one statement
constexpr int kValuesBetweenPolls = 256;

// A map file is decimal numbers: the columns, the rows, then the cells. "#" and "'" start a comment.
bool IsMapSeparator(int byte)
{
    return byte == 0 || byte == common::kCtrlZ || byte == ',' || common::IsSpace(byte);
}

bool StartsComment(int byte)
{
    return byte == '#' || byte == '\'';
}

void SkipToValue(FileReader& file)
{
    bool in_comment = false;
    for (int byte = file.Peek(); byte != FileReader::kEnd; byte = file.Peek()) {
        // A comment runs to the end of its line. The line break itself clears the flag and is then
        // skipped as a separator.
        in_comment = (in_comment || StartsComment(byte)) && byte != '\n' && byte != '\r';
        if (!in_comment && !IsMapSeparator(byte))
            return;
        file.Get();
    }
}

// None at the end of the file. A number that is too large reads as kHighestTile + 1.
std::optional<int> tilemap_file_value(FileReader& file)
{
    SkipToValue(file);
    if (file.Peek() == FileReader::kEnd)
        return std::nullopt;
    int value = 0;
    // Capping at each digit keeps the sum from overflowing, however long the number is, and leaves
    // 65536 for the caller to reject.
    while (common::IsDigit(file.Peek()))
        value = std::min(10 * value + file.Get() - '0', kHighestTile + 1);
    // A value with no leading digit, such as "-5", consumes nothing above and is caught here.
    const int next = file.Peek();
    if (next != FileReader::kEnd && !IsMapSeparator(next) && !StartsComment(next))
        error("Invalid character in tilemap file");
    return value;
}

int ReadMapSide(FileReader& file)
{
    // An empty file reads as 0 and so gives the same error as a bad size.
    const int side = tilemap_file_value(file).value_or(0);
    if (side < 1 || side > kLongestMapSide)
        error("Tilemap file must start with width and height (1-10000)");
    return side;
}

void ReadCells(FileReader& file, std::span<uint16_t> cells)
{
    for (size_t i = 0; i < cells.size(); ++i) {
        const std::optional<int> value = tilemap_file_value(file);
        if (!value)
            error("Not enough data in tilemap file (need %, found %)", cells.size(), i);
        if (*value > kHighestTile)
            error("Value out of range in tilemap file");
        cells[i] = static_cast<uint16_t>(*value);
        // True at cells 255, 511 and so on, so that `routinechecks` still runs during a long load.
        if (i % kValuesBetweenPolls == kValuesBetweenPolls - 1)
            routinechecks();
    }
}

} // namespace

constinit std::array<TileMapRecord, kTileMaps> tilemaps{};
constinit std::array<TileMapSprite, kHighestBufferNumber> tile_sprites{};

Rect TileMapRecord::CellsUnder(const Rect& pixels) const
{
    // All four edges are inclusive: pixels 10 to 40 over tiles 16 wide give columns 0 to 2.
    return {pixels.left / sheet.tile_width, pixels.top / sheet.tile_height, pixels.right / sheet.tile_width,
            pixels.bottom / sheet.tile_height};
}

// Clearing the record makes `IsActive` false. The record itself stays in its array, so a sprite's
// pointer to it remains valid, and sprite drawing tests `IsActive` first.
void TileMapRecord::Release()
{
    FreeMemory(grid.cells);
    FreeMemory(attributes);
    *this = {};
}

void tilemap_closeall()
{
    for (TileMapRecord& map : tilemaps)
        map.Release();
}

TileMapRecord& GetMapRecord(Text argument)
{
    return tilemaps[getint(argument, 1, kTileMaps) - 1];
}

TileMapRecord& GetTileMap(Text argument)
{
    TileMapRecord& map = GetMapRecord(argument);
    // The number in the message is worked out from the record's place in the array.
    if (!map.IsActive())
        error("Tilemap % not created", &map - tilemaps.data() + 1);
    return map;
}

TileMapSprite& GetTileSprite(Text argument)
{
    const int number = GetBufferNumber(argument);
    if (!tile_sprites[number - 1].map)
        error("Sprite % not created", number);
    return tile_sprites[number - 1];
}

uint16_t* tilemap_read_data(Text label, int count)
{
    StatementWalker walker(findlabel(label));
    uint16_t* values = TakeScratch<uint16_t>(count).data();
    int found = 0;
    // Walks on from the label, passing over statements other than DATA, until the table is full.
    // For 20 values in statements of 8, the third supplies 4 and its other items are ignored.
    while (found < count) {
        if (!walker.NextCommand())
            error("Not enough DATA for tilemap (need %, found %)", count, found);
        if (walker.command() != cmdDATA)
            continue;
        const Arguments items(walker.arguments(), kMostDataItems);
        for (int i = 0; i < items.size() && found < count; ++i)
            values[found++] = static_cast<uint16_t>(items.Int(i));
    }
    KeepTempMemory(values);
    return values;
}

TileGrid ReadMapFile(char* name)
{
    // Starts without cells, which is how a caller recognises a file that was not read and can keep
    // its old map.
    TileGrid grid = {};
    ReadDataFile(name, ".map", [&](FileReader& file) {
        grid.columns = ReadMapSide(file);
        grid.rows = ReadMapSide(file);
        // The two sides fix the number of cells: a file that starts with 3, 2 must supply six more
        // values.
        const std::span<uint16_t> cells = TakeScratch<uint16_t>(grid.Area().PixelCount());
        ReadCells(file, cells);
        grid.cells = cells.data();
    });
    KeepTempMemory(grid.cells);
    return grid;
}

} // namespace fw
