// TILEMAP and TILEMAP( ).
#include "firmware/editions/edition.h"
#include "firmware/graphics/cleanup.h"
#include "firmware/graphics/memory/memory_display.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/pictures/slot_pictures.h"
#include "firmware/graphics/tilemaps/tile_maps.h"
#include "firmware/interpreter/basic.h"

namespace fw {
namespace {

// The arguments of a form that starts with a label.
FormArguments LabelledArguments(Text text, int count)
{
    if (!StartsName(*text))
        error("Expected label");
    if (*SkipSpaces(SkipName(text)) != ',')
        SyntaxError();
    return FormArguments(text, count);
}

// Arguments 2 to 5: slot, tile width, tile height, tiles per row
TileSheet GetSheet(const FormArguments& args)
{
    const int slot = args.Ranged(2, 1, kHighestImageSlot);
    TileSheet sheet = {{}, args.Ranged(3, 1, 256), args.Ranged(4, 1, 256), args.Ranged(5, 1, 1024)};
    const std::optional<NibbleImage> picture = SlotPicture(slot);
    if (!picture)
        error("No image in slot %", slot);
    sheet.picture = *picture;
    return sheet;
}

// Nothing for tile 0, and for a tile that is not wholly on the sheet.
void DrawTile(const TileSheet& sheet, int tile, const NibbleImage& destination, Point place, int transparent)
{
    const Rect area =
        Rect::OfSize((tile - 1) % sheet.tiles_per_row * sheet.tile_width,
                     (tile - 1) / sheet.tiles_per_row * sheet.tile_height, sheet.tile_width, sheet.tile_height);
    if (tile > 0 && destination.pixels && sheet.picture.Area().Contains(area))
        blit121(sheet.picture, area, destination, place.x, place.y, transparent);
}

// TILEMAP CREATE label, id, slot, tile width, tile height, tiles per row, columns, rows
void Create(Text text)
{
    const FormArguments args = LabelledArguments(text, 8);
    TileMapRecord& map = GetMapRecord(args[1]);
    const TileSheet sheet = GetSheet(args);
    const int columns = args.Ranged(6, 1, kLongestMapSide);
    const int rows = args.Ranged(7, 1, kLongestMapSide);
    map.Release();
    map.grid = {tilemap_read_data(args[0], columns * rows), columns, rows};
    map.sheet = sheet;
}

// TILEMAP LOAD file$, id, slot, tile width, tile height, tiles per row
void Load(Text text)
{
    const FormArguments args(text, 6);
    char* name = args.FileName(0);
    TileMapRecord& map = GetMapRecord(args[1]);
    const TileSheet sheet = GetSheet(args);
    const TileGrid grid = ReadMapFile(name);
    if (!grid.cells)
        return;
    map.Release();
    map.grid = grid;
    map.sheet = sheet;
}

// TILEMAP ATTR label, id, count
void ReadAttributes(Text text)
{
    const FormArguments args = LabelledArguments(text, 3);
    TileMapRecord& map = GetTileMap(args[1]);
    const int count = args.Ranged(2, 1, kHighestTile);
    FreeMemorySafe(&map.attributes);
    map.attribute_count = 0;
    map.attributes = tilemap_read_data(args[0], count);
    map.attribute_count = count;
}

// TILEMAP DESTROY id
void Destroy(Text text)
{
    GetMapRecord(FormArguments(text, 1)[0]).Release();
}

// TILEMAP SET id, column, row, tile
void SetCell(Text text)
{
    const FormArguments args(text, 4);
    const TileGrid grid = GetTileMap(args[0]).grid;
    const int column = args.Ranged(1, 0, grid.columns - 1);
    const int row = args.Ranged(2, 0, grid.rows - 1);
    grid.At(column, row) = static_cast<uint16_t>(args.Ranged(3, 0, kHighestTile));
}

// TILEMAP DRAW id, destination, view x, view y, x, y, width, height [, transparent]
// The window chooses the tiles but does not clip them.
void Draw(Text text)
{
    const FormArguments args(text, 8, 9);
    TileMapRecord& map = GetTileMap(args[0]);
    const NibbleImage destination = SurfaceAt(args.MemorySurface(1));
    const Point view = args.PointAt(2);
    const Point corner = args.PointAt(4);
    const Point size = {args.Ranged(6, 1, 3840), args.Ranged(7, 1, 2160)};
    const int transparent = args.Transparent(8);
    map.view = view;
    const Rect cells = map.CellsUnder(Rect::OfSize(view.x, view.y, size.x, size.y)).ClippedTo(map.grid.Area());
    ForEachPixelOf(cells, [&](int column, int row) {
        const Point place = {corner.x - view.x + column * map.sheet.tile_width,
                             corner.y - view.y + row * map.sheet.tile_height};
        DrawTile(map.sheet, map.grid.At(column, row), destination, place, transparent);
    });
}

// A map that is no larger than the surface has no far limit.
int ScrollView(int view, int distance, int limit)
{
    const int moved = std::max(view + distance, 0);
    return limit > 0 ? std::min(moved, limit) : moved;
}

// TILEMAP SCROLL id, dx, dy
void Scroll(Text text)
{
    const FormArguments args(text, 3);
    TileMapRecord& map = GetTileMap(args[0]);
    const Point distance = args.PointAt(1);
    map.view = {ScrollView(map.view.x, distance.x, map.grid.columns * map.sheet.tile_width - HRes),
                ScrollView(map.view.y, distance.y, map.grid.rows * map.sheet.tile_height - VRes)};
}

// TILEMAP VIEW id, x, y
void SetView(Text text)
{
    const FormArguments args(text, 3);
    TileMapRecord& map = GetTileMap(args[0]);
    map.view = args.PointAt(1);
}

// TILEMAP CLOSE
void CloseAll(Text)
{
    tilemap_closeall();
    tile_sprites = {};
}

// TILEMAP SPRITE CREATE n, id, tile, x, y
void CreateSprite(Text text)
{
    const FormArguments args(text, 5);
    TileMapSprite& sprite = tile_sprites[GetBufferNumber(args[0]) - 1];
    const TileMapRecord& map = GetTileMap(args[1]);
    const int tile = args.Ranged(2, 1, kHighestTile);
    sprite = {&map, args.PointAt(3), tile};
}

// TILEMAP SPRITE MOVE n, x, y
void MoveSprite(Text text)
{
    const FormArguments args(text, 3);
    TileMapSprite& sprite = GetTileSprite(args[0]);
    sprite.position = args.PointAt(1);
}

// TILEMAP SPRITE SET n, tile
void SetSpriteTile(Text text)
{
    const FormArguments args(text, 2);
    TileMapSprite& sprite = GetTileSprite(args[0]);
    sprite.tile = args.Ranged(1, 1, kHighestTile);
}

// TILEMAP SPRITE DRAW destination, transparent
void DrawSprites(Text text)
{
    const FormArguments args(text, 2);
    const NibbleImage destination = SurfaceAt(args.MemorySurface(0));
    const int transparent = args.Transparent(1);
    for (const TileMapSprite& sprite : tile_sprites) {
        if (sprite.map && sprite.map->IsActive())
            DrawTile(sprite.map->sheet, sprite.tile, destination, sprite.position, transparent);
    }
}

// TILEMAP SPRITE DESTROY n
void DestroySprite(Text text)
{
    tile_sprites[GetBufferNumber(text) - 1] = {};
}

void SpriteForm(Text text)
{
    static constexpr Subcommand kForms[] = {{"CREATE", CreateSprite},   {"MOVE", MoveSprite},
                                            {"SET", SetSpriteTile},     {"DRAW", DrawSprites},
                                            {"DESTROY", DestroySprite}, {"CLOSE", [](Text) { tile_sprites = {}; }}};
    DispatchSubcommand(text, kForms);
}

// --- The function

using Query = KeywordValue<int (*)(Text)>;

int Answer(Text text, std::span<const Query> queries)
{
    const Query* query = MatchKeyword(text, queries);
    if (!query)
        SyntaxError();
    return query->value(text);
}

// The first tile under the pixels that has an attribute in `mask`; any tile for a mask of 0.
int FindTile(const TileMapRecord& map, const Rect& pixels, int64_t mask)
{
    const Rect cells = map.CellsUnder(pixels).ClippedTo(map.grid.Area());
    for (int row = cells.top; row <= cells.bottom; ++row) {
        for (int column = cells.left; column <= cells.right; ++column) {
            const int tile = map.grid.At(column, row);
            if (tile != 0 && (mask == 0 || (map.AttributeOf(tile) & mask)))
                return tile;
        }
    }
    return 0;
}

// TILE id, x, y
int TileAt(Text text)
{
    const FormArguments args(text, 3);
    const TileMapRecord& map = GetTileMap(args[0]);
    const Point pixel = args.PointAt(1);
    return FindTile(map, Rect::OfSize(pixel.x, pixel.y, 1, 1), 0);
}

// COLLISION id, x, y, width, height [, mask]
int Collision(Text text)
{
    const FormArguments args(text, 5, 6);
    const TileMapRecord& map = GetTileMap(args[0]);
    const Rect pixels = args.AreaAt(1);
    const int64_t mask = args.IntOr(5, 0);
    return pixels.IsEmpty() ? 0 : FindTile(map, pixels, mask);
}

// ATTR id, tile
int Attribute(Text text)
{
    const FormArguments args(text, 2);
    const TileMapRecord& map = GetTileMap(args[0]);
    return map.AttributeOf(args.Ranged(1, 1, kHighestTile));
}

// SPRITE HIT a, b
int SpritesHit(Text text)
{
    const FormArguments args(text, 2);
    const Rect first = GetTileSprite(args[0]).Area();
    return first.Overlaps(GetTileSprite(args[1]).Area());
}

int SpriteQuery(Text text)
{
    static constexpr Query kQueries[] = {
        {"X", [](Text n) { return GetTileSprite(n).position.x; }},
        {"Y", [](Text n) { return GetTileSprite(n).position.y; }},
        {"TILE", [](Text n) { return GetTileSprite(n).tile; }},
        {"HIT", SpritesHit},
        {"W", [](Text n) { return GetTileSprite(n).map->sheet.tile_width; }},
        {"H", [](Text n) { return GetTileSprite(n).map->sheet.tile_height; }},
    };
    return Answer(text, kQueries);
}

} // namespace

void cmd_tilemap()
{
    static constexpr Subcommand kForms[] = {
        {"CREATE", Create}, {"LOAD", Load},     {"ATTR", ReadAttributes}, {"DESTROY", Destroy}, {"SET", SetCell},
        {"DRAW", Draw},     {"SCROLL", Scroll}, {"VIEW", SetView},        {"CLOSE", CloseAll},  {"SPRITE", SpriteForm}};
    CheckDisplay();
    if (kEdition.has_video && DISPLAY_TYPE != kMode2 && DISPLAY_TYPE != kMode3)
        error("Requires RGB121 mode (MODE 2/3)");
    if (!WriteBuf)
        error("Framebuffer not created");
    DispatchSubcommand(cmdline, kForms);
}

void fun_tilemap()
{
    static constexpr Query kQueries[] = {
        {"TILE", TileAt},
        {"COLLISION", Collision},
        {"ATTR", Attribute},
        {"VIEWX", [](Text id) { return GetTileMap(id).view.x; }},
        {"VIEWY", [](Text id) { return GetTileMap(id).view.y; }},
        {"COLS", [](Text id) { return GetTileMap(id).grid.columns; }},
        {"ROWS", [](Text id) { return GetTileMap(id).grid.rows; }},
        {"SPRITE", SpriteQuery},
    };
    ReturnInteger(Answer(ep, kQueries));
}

} // namespace fw
