// The TILEMAP statement and function.

#include "host/interpreter/core/program/data_items.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/graphics/arguments.h"
#include "host/interpreter/graphics/statements.h"
#include "host/interpreter/graphics/tile_maps.h"

namespace host {
namespace {

// Carries out the TILEMAP subcommands and answers the TILEMAP( ) queries. StmtTilemap tests the
// display and dispatches to a handler, which scans its arguments from the statement text, checks
// them, and only then changes g_TilemapTable or g_TilemapSprites; FnTilemap picks a row of
// kQueries and lets it scan in the same way. An error is left pending and does not leave the
// function, so the number scanners fall back to entry 0, which is never made, and a handler must
// see its checks succeed before it writes. Sprites refer to their map by number, not by pointer.
constexpr std::string_view kExpectedComma = "TILEMAP: expected a comma";
constexpr int64_t kHighestTile = 65535;

bool InRange(int64_t value, int64_t low, int64_t high)
{
    return value >= low && value <= high;
}

bool ScanValues(std::initializer_list<int64_t*> values)
{
    return ScanCoordinates(values, kExpectedComma);
}

// 0, a map that is never made, after an error.
int ScanTilemapNumber()
{
    const int64_t number = EvalInteger();
    return Require(InRange(number, 1, kTilemapCount), "TILEMAP: the tilemap number must be 1 to 4") ? number : 0;
}

// Returns the number even when the map is not made, so the result can always be used as an index.
// The caller has to notice the error before it changes anything.
int ScanMadeTilemapNumber()
{
    const int number = ScanTilemapNumber();
    if (!g_TilemapTable[number].made)
        SetInterpreterError("TILEMAP " + std::to_string(number) + " has not been made (TILEMAP CREATE)");
    return number;
}

// The reference is to entry 0 or an unmade record after an error. Handlers read on with ScanValues
// and ExpectStatementEnd, and write only if these succeed.
TilemapRecord& ScanMadeTilemap()
{
    return g_TilemapTable[ScanMadeTilemapNumber()];
}

// "label,": the first DATA item at or after it.
size_t FindDataAfterLabel()
{
    std::string label = ScanName();
    // A label can also be a line number, which ScanName leaves unread. `numbered` is fixed before
    // the loop because label stops being empty after the first digit.
    for (const bool numbered = label.empty(); numbered && IsDigitChar(CharCodeAt(g_StatementText.position));)
        label += static_cast<char>(CharCodeAt(g_StatementText.position++));
    const auto line = g_Labels.find(label);
    if (!Require(line != g_Labels.end(), "Cannot find label"))
        return 0;
    // After an error the result may be 0 or one past the last item, so callers must pass their own
    // checks before they read DATA with it.
    const size_t first = FindDataItem(line->second);
    RaiseUnless(first < g_DataItems.size(), "TILEMAP: there is no DATA after " + label);
    ReadComma(kExpectedComma);
    return first;
}

// Compares with what is left instead of adding to `first`: with 10 items and first = 4, a count of
// up to 6 passes.
bool HasDataItems(size_t first, int64_t count)
{
    return count <= std::ssize(g_DataItems) - static_cast<int64_t>(first);
}

// An item is evaluated as a number and rounded with halves away from zero, so 2.5 becomes 3 and
// -2.5 becomes -3. It can raise an error, which loops over items have to test for.
int64_t EvalDataItem(size_t index)
{
    return RoundHalfAway(EvalNumberText(g_DataItems[index].text));
}

// Null after an error.
Picture* GetTilemapTargetImage(const std::string& letter)
{
    // The tests below run in order and stop at the first failure. The letter must name a surface
    // before *surface is read, and mode 0 refuses N, T and 2 before it matters whether their
    // pictures exist.
    const std::optional<Surface> surface = BufferImageForLetter(letter);
    const bool on_panel = g_DisplayState.VideoMode == 0;
    if (!Require(!on_panel || letter != "N", "Not available on this display") ||
        !Require(!on_panel || (letter != "T" && letter != "2"), "Invalid syntax") ||
        !Require(surface.has_value(), "TILEMAP: draw to N, F, L or T") ||
        !Require(PictureOf(*surface).Exists(), "TILEMAP: " + letter + " hasn't been made (FRAMEBUFFER CREATE / LAYER)"))
        return nullptr;
    // Set only once the target is known to be usable, so a refused draw asks for no refresh.
    g_DisplayState.RefreshNeeded = true;
    return &PictureOf(*surface);
}

// The order matters: the slot is checked before it indexes g_FlashImageSlots, and columns and rows
// before they are multiplied. Their largest product is 10000 * 10000 = 100,000,000 cells, well
// inside 64 bits.
bool CheckShape(const TilemapRecord& map, int64_t slot, size_t first_item)
{
    const std::string slot_text = std::to_string(slot);
    return Require(InRange(slot, 1, kFlashImageSlots), "TILEMAP CREATE: the flash slot must be 1 to 3") &&
           Require(g_FlashImageSlots[slot].Exists(), "TILEMAP CREATE: flash slot " + slot_text +
                                                         " has no picture (FLASH LOAD IMAGE " + slot_text +
                                                         ", file$)") &&
           Require(InRange(map.tile_width, 1, 256) && InRange(map.tile_height, 1, 256),
                   "TILEMAP CREATE: tiles are 1 to 256 pixels") &&
           Require(InRange(map.tiles_per_row, 1, 1024), "TILEMAP CREATE: tiles per row must be 1 to 1024") &&
           Require(InRange(map.columns, 1, 10000) && InRange(map.rows, 1, 10000),
                   "TILEMAP CREATE: columns and rows must be 1 to 10000") &&
           Require(HasDataItems(first_item, map.columns * map.rows), "TILEMAP CREATE: not enough DATA for " +
                                                                         std::to_string(map.columns) + " x " +
                                                                         std::to_string(map.rows) + " tiles");
}

// CREATE label, map, slot, tile width, tile height, tiles per row, columns, rows
void Create()
{
    // The first DATA item is looked up before the other arguments are scanned, but no item is
    // evaluated until the shape has been accepted.
    const size_t first = FindDataAfterLabel();
    const int number = ScanTilemapNumber();
    TilemapRecord map{.made = true};
    int64_t slot;
    if (!ScanValues({&slot, &map.tile_width, &map.tile_height, &map.tiles_per_row, &map.columns, &map.rows}) ||
        !ExpectStatementEnd() || !CheckShape(map, slot, first))
        return;

    // A mistake in the arguments leaves the old map alone, but from here on it is gone: if a DATA
    // item fails, the number stays unmade. The new map is built apart and moved in only when
    // complete, with its view at 0, 0 and no attributes.
    g_TilemapTable[number] = {};
    map.slot = slot;
    for (int64_t i = 0; i < map.columns * map.rows && !ErrorPending(); ++i) {
        const int64_t tile = EvalDataItem(first + i);
        if (!InRange(tile, 0, kHighestTile))
            SetInterpreterError("TILEMAP CREATE: tile numbers are 0 to 65535 (DATA item " + std::to_string(i + 1) +
                                ")");
        // The cell is 16 bits wide, which is why tiles end at 65535. A number outside the range is
        // still pushed, but the pending error ends the loop and the map is dropped.
        map.cells.push_back(tile);
    }
    if (!ErrorPending())
        g_TilemapTable[number] = std::move(map);
}

// ATTR label, map, count
void SetAttributes()
{
    const size_t first = FindDataAfterLabel();
    TilemapRecord& map = ScanMadeTilemap();
    int64_t count;
    if (!ScanValues({&count}) || !ExpectStatementEnd() ||
        !Require(InRange(count, 1, kHighestTile), "TILEMAP ATTR: 1 to 65535 tiles") ||
        !Require(HasDataItems(first, count), "TILEMAP ATTR: not enough DATA for " + std::to_string(count) + " tiles"))
        return;
    // Collected apart so that a bad item leaves the map's former attributes in place. The new list
    // replaces the whole old one: with a count of 3, tiles 1 to 3 have attributes and later tiles
    // have none.
    std::vector<int32_t> attributes;
    for (int64_t i = 0; i < count; ++i)
        attributes.push_back(EvalDataItem(first + i));
    if (!ErrorPending())
        map.attributes = std::move(attributes);
}

// SET map, column, row, tile
void SetCell()
{
    TilemapRecord& map = ScanMadeTilemap();
    // The values are read only after ScanValues has filled them, since && stops at the first
    // failure. An unmade map has 0 columns, and no column lies in 0 to -1, so it can never be
    // written to. In a map of 20 columns, column 3 of row 2 is cell 2 * 20 + 3 = 43.
    if (int64_t column, row, tile; ScanValues({&column, &row, &tile}) && ExpectStatementEnd() &&
                                   Require(InRange(column, 0, map.columns - 1) && InRange(row, 0, map.rows - 1),
                                           "TILEMAP SET: column / row outside the map") &&
                                   Require(InRange(tile, 0, kHighestTile), "TILEMAP SET: tile numbers are 0 to 65535"))
        map.cells[row * map.columns + column] = tile;
}

// DRAW map, target, view x, view y, x, y, w, h [, colour]
void Draw()
{
    TilemapRecord& map = ScanMadeTilemap();
    ReadComma(kExpectedComma);
    const std::string letter = ScanBufferName();
    // -1 stands for no see-through colour and is also accepted when written out.
    int64_t view_x, view_y, colour = -1;
    Area window;
    if (!ScanValues({&view_x, &view_y, &window.x, &window.y, &window.width, &window.height}) ||
        !ScanOptionalCoordinates({&colour}) || !ExpectStatementEnd() ||
        !Require(InRange(colour, -1, 15), "TILEMAP DRAW: the see-through colour is 0 to 15"))
        return;
    if (Picture* picture = GetTilemapTargetImage(letter)) {
        // DRAW also moves the map's stored view, which VIEWX and VIEWY report and SCROLL starts
        // from. This happens only when there is a target, and the view is not limited here.
        map.view_x = view_x;
        map.view_y = view_y;
        map.DrawView(*picture, window, colour);
    }
}

// A map that is no larger than the display has no far limit.
int64_t LimitView(int64_t view, int64_t map_pixels, int64_t display_pixels)
{
    // A map 640 pixels wide on a display of 320 can be scrolled to 0 to 320. At 320 pixels or less
    // the upper bound is kCoordinateLimit, which also keeps the clamp's bounds in order.
    return std::clamp<int64_t>(view, 0, map_pixels > display_pixels ? map_pixels - display_pixels : kCoordinateLimit);
}

// SCROLL map, dx, dy
void Scroll()
{
    TilemapRecord& map = ScanMadeTilemap();
    int64_t dx, dy;
    if (!ScanValues({&dx, &dy}) || !ExpectStatementEnd())
        return;
    // The sum is limited, not the step: from 300, a dx of 50 ends at 320 if that is the far limit.
    // A view that VIEW or DRAW left outside the limits is pulled back here.
    map.view_x = LimitView(map.view_x + dx, map.columns * map.tile_width, g_DisplayState.Width);
    map.view_y = LimitView(map.view_y + dy, map.rows * map.tile_height, g_DisplayState.Height);
}

// VIEW map, x, y
void SetView()
{
    // Unlike SCROLL, VIEW stores the position without limits, so negative values are kept. Both
    // coordinates change together or not at all.
    TilemapRecord& map = ScanMadeTilemap();
    if (int64_t x, y; ScanValues({&x, &y}) && ExpectStatementEnd())
        std::tie(map.view_x, map.view_y) = std::pair(x, y);
}

// DESTROY map
void Destroy()
{
    // Destroying a map that was not made is no error. Sprites that name this map keep the number,
    // and will use whichever map is made under it next.
    if (const int number = ScanTilemapNumber(); ExpectStatementEnd())
        g_TilemapTable[number] = {};
}

// CLOSE
void Close()
{
    if (ExpectStatementEnd())
        ResetAllTilemaps();
}

// 0, a sprite that is never made, after an error.
int ScanSpriteId(std::string_view refusal = "TILEMAP SPRITE: sprites are 1 to 64")
{
    const int64_t id = EvalInteger();
    return Require(InRange(id, 1, kTilemapSpriteCount), refusal) ? id : 0;
}

// Returns the record even if it is not made, as entry 0 is for a bad id, so callers must not write
// before their own checks succeed. The advice is a parameter because queries leave it out.
TilemapSpriteRecord& MadeSprite(int id, std::string_view advice = " (TILEMAP SPRITE CREATE)")
{
    if (!g_TilemapSprites[id].made)
        SetInterpreterError("TILEMAP SPRITE " + std::to_string(id) + " has not been made" + std::string(advice));
    return g_TilemapSprites[id];
}

// SPRITE CREATE id, map, tile, x, y
void SpriteCreate()
{
    const int id = ScanSpriteId();
    ReadComma(kExpectedComma);
    // The map is scanned inside the initialiser, so this line has to come after the comma and
    // before the tile. It must already exist, while an existing sprite with this id is simply
    // replaced.
    TilemapSpriteRecord sprite{.made = true, .map = ScanMadeTilemapNumber()};
    if (ScanValues({&sprite.tile, &sprite.x, &sprite.y}) && ExpectStatementEnd() &&
        Require(InRange(sprite.tile, 1, kHighestTile), "TILEMAP SPRITE CREATE: the tile must be 1 to 65535"))
        g_TilemapSprites[id] = sprite;
}

// SPRITE MOVE id, x, y
void SpriteMove()
{
    TilemapSpriteRecord& sprite = MadeSprite(ScanSpriteId());
    if (int64_t x, y; ScanValues({&x, &y}) && ExpectStatementEnd())
        std::tie(sprite.x, sprite.y) = std::pair(x, y);
}

// SPRITE SET id, tile
void SpriteSet()
{
    TilemapSpriteRecord& sprite = MadeSprite(ScanSpriteId());
    // Tile 0 is refused here and in SPRITE CREATE, so a made sprite never has the empty tile.
    if (int64_t tile; ScanValues({&tile}) && ExpectStatementEnd() &&
                      Require(InRange(tile, 1, kHighestTile), "TILEMAP SPRITE SET: the tile must be 1 to 65535"))
        sprite.tile = tile;
}

// SPRITE DESTROY id
void SpriteDestroy()
{
    // An id that was not made is accepted, and resetting entry 0 after an error changes nothing,
    // as it already holds the defaults.
    if (const int id = ScanSpriteId(); ExpectStatementEnd())
        g_TilemapSprites[id] = {};
}

// SPRITE DRAW target [, colour]
void SpriteDraw()
{
    const std::string letter = ScanBufferName();
    int64_t colour = -1;
    if (!ScanOptionalCoordinates({&colour}) || !ExpectStatementEnd() ||
        !Require(InRange(colour, -1, 15), "TILEMAP SPRITE DRAW: the see-through colour is 0 to 15, or -1"))
        return;
    if (Picture* picture = GetTilemapTargetImage(letter)) {
        // Unmade sprites are not skipped: they have map 0 and tile 0, and the loop relies on
        // DrawTile to draw nothing for them. Higher ids are drawn later and so cover lower ones.
        // Positions are pixels of the target and are not moved by the map's view.
        for (const TilemapSpriteRecord& sprite : g_TilemapSprites)
            g_TilemapTable[sprite.map].DrawTile(*picture, sprite.tile, sprite.x, sprite.y, picture->Bounds(), colour);
    }
}

// SPRITE CLOSE
void SpriteClose()
{
    // Empties the sprites only; the maps stay as they are.
    if (ExpectStatementEnd())
        g_TilemapSprites.fill({});
}

// The second level of dispatch: StmtTilemap has taken the word SPRITE, and the next word selects
// the handler.
void SpriteForm()
{
    static constexpr Subcommand kForms[] = {{"CREATE", SpriteCreate},   {"MOVE", SpriteMove}, {"SET", SpriteSet},
                                            {"DESTROY", SpriteDestroy}, {"DRAW", SpriteDraw}, {"CLOSE", SpriteClose}};
    DispatchSubcommand(kForms, "Use TILEMAP SPRITE CREATE | MOVE | SET | DRAW | DESTROY | CLOSE");
}

// TILE map, x, y
int64_t TileAt()
{
    const TilemapRecord& map = ScanMadeTilemap();
    // The point is in pixels of the map, not in columns and rows, and is looked up as an area of 1
    // x 1. With tiles of 16 x 16, the point 20, 5 lies in column 1 of row 0.
    Area point{.width = 1, .height = 1};
    return ScanValues({&point.x, &point.y}) ? map.FirstTileUnder(point, std::nullopt) : 0;
}

// COLLISION map, x, y, w, h [, mask]
int64_t Collision()
{
    const TilemapRecord& map = ScanMadeTilemap();
    Area area;
    int64_t mask = 0;
    ScanValues({&area.x, &area.y, &area.width, &area.height});
    // Whether a mask was given is kept apart from its value: no mask accepts any tile, while a
    // written 0 is passed on as a mask.
    const bool masked = ScanOptionalCommaInt(mask);
    return ErrorPending() ? 0 : map.FirstTileUnder(area, masked ? std::optional(mask) : std::nullopt);
}

// ATTR map, tile
int64_t Attributes()
{
    const TilemapRecord& map = ScanMadeTilemap();
    int64_t tile;
    return ScanValues({&tile}) ? map.AttributesOf(tile) : 0;
}

constexpr std::string_view kBadQueriedId = "TILEMAP( SPRITE ...): sprites are 1 to 64";

// Used by the queries that read a single sprite. After an error they still get a record to read,
// and FnTilemap has to withhold the answer.
const TilemapSpriteRecord& ScanQueriedSprite()
{
    return MadeSprite(ScanSpriteId(kBadQueriedId), "");
}

// SPRITE HIT id1, id2
int64_t SpritesHit()
{
    // The table is read directly instead of through MadeSprite, so that an unmade sprite gives 0
    // and no error. The addresses are compared because a sprite does not hit itself; otherwise it
    // is the two rectangles that are tested, not their pixels.
    const TilemapSpriteRecord& first = g_TilemapSprites[ScanSpriteId(kBadQueriedId)];
    ReadComma(kExpectedComma);
    const TilemapSpriteRecord& second = g_TilemapSprites[ScanSpriteId("TILEMAP( SPRITE HIT ...): sprites are 1 to 64")];
    return first.made && second.made && &first != &second && first.Place().Overlaps(second.Place());
}

// A name may be two words, such as SPRITE X. The function scans its own arguments and must leave
// the closing bracket for FnTilemap.
struct Query {
    std::string_view name;
    int64_t (*answer)();
};

// A lambda in this table must capture nothing and return exactly int64_t, or it does not convert
// to the function pointer.
constexpr Query kQueries[] = {
    {"TILE", TileAt},
    {"COLLISION", Collision},
    {"ATTR", Attributes},
    {"VIEWX", [] { return ScanMadeTilemap().view_x; }},
    {"VIEWY", [] { return ScanMadeTilemap().view_y; }},
    {"COLS", [] { return ScanMadeTilemap().columns; }},
    {"ROWS", [] { return ScanMadeTilemap().rows; }},
    {"SPRITE X", [] { return ScanQueriedSprite().x; }},
    {"SPRITE Y", [] { return ScanQueriedSprite().y; }},
    {"SPRITE TILE", [] { return ScanQueriedSprite().tile; }},
    {"SPRITE W", [] { return ScanQueriedSprite().Place().width; }},
    {"SPRITE H", [] { return ScanQueriedSprite().Place().height; }},
    {"SPRITE HIT", SpritesHit},
};

} // namespace

// Both tests apply to all forms, even those that draw nothing. In video mode 0 the statement also
// needs a drawing target other than the display itself. FnTilemap makes neither test.
void StmtTilemap()
{
    static constexpr Subcommand kForms[] = {{"CREATE", Create},   {"ATTR", SetAttributes}, {"SET", SetCell},
                                            {"DRAW", Draw},       {"SCROLL", Scroll},      {"VIEW", SetView},
                                            {"DESTROY", Destroy}, {"CLOSE", Close},        {"SPRITE", SpriteForm}};
    if (Require(g_DisplayState.Width > 0,
                "Display not configured: choose a panel in View > Display, or use OPTION LCDPANEL / MODE") &&
        Require(g_DisplayState.VideoMode != 0 || g_DisplayState.DrawTarget != Surface::Display,
                "Framebuffer not created"))
        DispatchSubcommand(kForms,
                           "Use TILEMAP CREATE | ATTR | SET | DRAW | SCROLL | VIEW | DESTROY | CLOSE | SPRITE ...");
}

void FnTilemap(InterpValue& result)
{
    if (!ExpectText("("))
        return;
    const Query* query = AcceptRow(kQueries);
    if (!query) {
        // AcceptKeyword is called only to choose the message: SPRITE with an unknown second word
        // gets the sprite usage.
        return SetInterpreterError(
            AcceptKeyword("SPRITE")
                ? "Use TILEMAP(SPRITE X | Y | TILE | W | H id) or TILEMAP(SPRITE HIT id1, id2)"
                : "Use TILEMAP(TILE | COLLISION | ATTR | VIEWX | VIEWY | COLS | ROWS | SPRITE ...)");
    }
    // The query must run first, since it reads up to the bracket. The integer answer is handed
    // back as a float.
    if (const int64_t answer = query->answer(); ExpectText(")"))
        SetValueFloat(result, answer);
}

} // namespace host
