// RAY and RAY( ): a grid-map raycaster with doors, sprites, collision and a minimap, drawn into the 4-bit buffer.
#include "common/graphics/raycaster.h"
#include "firmware/graphics/cleanup.h"
#include "firmware/graphics/memory/memory_display.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/sprites/sprites.h"
#include "firmware/interpreter/array_arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/variables.h"

#include <new>

namespace fw {
namespace {

// Keeps one raycaster world between statements, lets BASIC build, change and draw it, and reads
// values back. Setup forms create the shared state on first use, while forms that act on the world
// stop with an error if the state or the map they need is absent. A render leaves a distance and a
// wall type per screen column, and a cast leaves its hit in the world, for later queries to read.
// Queries give a neutral value when there is no state. The state and its arrays are interpreter
// memory behind one pointer, so closing has to free them in order.
struct RayState {
    common::RayWorld world;
    float* depths = nullptr; // one per column of the last RENDER
    uint8_t* walls = nullptr;
    // Length of both arrays above; 0 means there is no render to read from.
    int columns = 0;
};

RayState* rstate = nullptr;

// GetMemory hands out raw storage, so placement new is needed to give the fields their defaults. A
// second call keeps the existing state.
void ray_alloc()
{
    if (!rstate)
        rstate = new (GetMemory(sizeof(RayState))) RayState{};
}

// Needs a live state. The zero column count stops the queries from indexing the freed arrays and
// makes the next render allocate again.
void ray_free_columns()
{
    FreeMemorySafe(&rstate->depths);
    FreeMemorySafe(&rstate->walls);
    rstate->columns = 0;
}

RayState& Initialised()
{
    if (!rstate)
        error("Raycaster not initialised");
    return *rstate;
}

// Covers a missing state and a missing map with one message. Ready checks the state first, for
// forms that should tell the two apart.
common::RayWorld& WithMap()
{
    if (!rstate || !rstate->world.HasMap())
        error("No map defined");
    return rstate->world;
}

common::RayWorld& Ready()
{
    Initialised();
    return WithMap();
}

// The arguments of a form, with its own message when there are too few or too many.
Arguments Expect(Text text, int minimum, int maximum, const char* usage)
{
    // Room for one argument more than allowed, so that a surplus one is counted and reported as a
    // syntax error.
    Arguments args(text, maximum + 1);
    if (args.size() > maximum)
        SyntaxError();
    // A trailing comma leaves an empty last argument, which counts as too few: "10, 20," fails
    // with the usage text where three are needed.
    if (args.size() < minimum || (args.size() > 0 && !args.Has(args.size() - 1)))
        error(usage);
    return args;
}

// Accepts a one-character string or a number. `lowest` is 0 where an empty cell is allowed and 1
// where a wall type is being defined or queried.
int ray_get_walltype(Text text, int lowest)
{
    Text p = text;
    const Value value = getvalue(p);
    int64_t type = 0;
    if (value.IsString()) {
        // Strings carry their length in the first byte, so the character itself is at index 1.
        if (value.s[0] != 1)
            error("Expected single character for wall type");
        type = common::DecodeRayMapChar(value.s[1]);
        if (type < 0)
            error("Invalid wall type character");
    } else if (value.IsInteger()) {
        type = value.i;
    } else {
        // The value is cut towards zero, so 3.9 becomes 3. The clamp comes first because
        // converting a double beyond the 64-bit range is undefined; the range check below still
        // rejects the huge result.
        type = static_cast<int64_t>(std::clamp(std::trunc(value.AsFloat()), -9e18, 9e18));
    }
    if (type < lowest || type > common::kRayWallTypes - 1)
        StandardError(Err::OutOfRange, type, lowest, common::kRayWallTypes - 1);
    return static_cast<int>(type);
}

// The caller has already set the map size and allocated the cells. Cells are stored row by row:
// with a width of 8, column 3 of row 2 is element 2 * 8 + 3 = 19.
void ReadMapArray(Text argument, common::RayWorld& world)
{
    const int w = world.map_width, h = world.map_height;
    const Variable variable = FindVariable(argument, kMustExist | kWholeArray);
    if (variable.IsString()) {
        const StringArray rows = parsestringarray(argument, {.argument = 3, .rank = 1});
        if (rows.count < h)
            error("String array too small: need % rows", h);
        for (int r = 0; r < h; ++r) {
            const uint8_t* row = rows[r];
            // Longer rows are accepted and their extra characters ignored.
            if (row[0] < w)
                error("Row % string too short: need % chars", r, w);
            for (int k = 0; k < w; ++k) {
                const int value = common::DecodeRayMapChar(row[1 + k]);
                if (value < 0) {
                    const char shown[2] = {static_cast<char>(row[1 + k]), 0};
                    error("Invalid map character '$' at row %, col %", shown, r, k);
                }
                world.cells[r * w + k] = static_cast<uint8_t>(std::min(value, 31));
            }
        }
        return;
    }
    const IntegerArray cells = parseintegerarray(argument, {.argument = 3, .rank = 1});
    if (cells.count < w * h)
        error("Map array too small: need % elements", w * h);
    // Unlike map characters that do not decode, numbers outside the range are not an error: -5 is
    // stored as 0 and 40 as 31.
    for (int i = 0; i < w * h; ++i)
        world.cells[i] = static_cast<uint8_t>(std::clamp<int64_t>(cells[i], 0, 31));
}

void RayMap(Text text)
{
    const Arguments args = Expect(text, 3, 3, "Expected: RAY MAP w, h, map%() or map$()");
    const int w = static_cast<int>(args.Int(0, 1, common::kRayMaxMapSize));
    const int h = static_cast<int>(args.Int(1, 1, common::kRayMaxMapSize));
    ray_alloc();
    common::RayWorld& world = rstate->world;
    // The size is zeroed between freeing the old cells and allocating new ones, so a failed
    // allocation does not leave a size that describes freed memory. The arguments for the size
    // were read earlier, so a bad one leaves the old map alone.
    FreeMemorySafe(&world.cells);
    world.map_width = world.map_height = 0;
    world.cells = static_cast<uint8_t*>(GetMemory(int64_t{w} * h));
    world.map_width = w;
    world.map_height = h;
    ReadMapArray(args[2], world);
}

void RayCamera(Text text)
{
    const Arguments args = Expect(text, 3, 4, "Expected: RAY CAMERA x, y, angle [, fov]");
    // The arguments are evaluated before the world is touched, so an error in a later one does not
    // leave the camera half moved.
    const double x = args.Number(0);
    const double y = args.Number(1);
    const double angle = args.Number(2);
    const double fov = args.size() == 4 ? args.Number(3) : -1;
    ray_alloc();
    common::RayWorld& world = rstate->world;
    world.camera_x = static_cast<float>(x);
    world.camera_y = static_cast<float>(y);
    world.camera_angle = static_cast<float>(angle);
    // NaN would pass through the clamp unchanged, so it is turned into 60 first. A field of view
    // of 5 becomes 10, and one of 200 becomes 170.
    if (args.size() == 4)
        world.field_of_view = std::isnan(fov) ? 60.0f : static_cast<float>(std::clamp(fov, 10.0, 170.0));
    world.field_of_view = std::clamp(world.field_of_view, 10.0f, 170.0f);
}

void RayColour(Text text)
{
    const Arguments args =
        Expect(text, 2, 6, "Expected: RAY COLOUR floor, ceiling [, floor_bg, ceiling_bg, floor_pat, ceiling_pat]");
    int values[6] = {};
    // The backgrounds and patterns are read just when six arguments are given. Otherwise each
    // background repeats its main colour and the pattern is 0, which leaves a flat surface.
    const bool all = args.size() == 6;
    // The first four values are colours up to 15, the last two are patterns up to 31.
    for (int i = 0; i < (all ? 6 : 2); ++i)
        values[i] = static_cast<int>(args.Int(i, 0, i < 4 ? 15 : 31));
    ray_alloc();
    common::RayWorld& world = rstate->world;
    world.floor_colour = values[0];
    world.ceiling_colour = values[1];
    world.floor_background = all ? values[2] : values[0];
    world.ceiling_background = all ? values[3] : values[1];
    world.floor_pattern = all ? values[4] : 0;
    world.ceiling_pattern = all ? values[5] : 0;
}

void RayDefine(Text text)
{
    const Arguments args = Expect(text, 4, 5, "Expected: RAY DEFINE type, fg, bg, pattern [, door]");
    const int type = ray_get_walltype(args[0], 1);
    const auto fg = static_cast<uint8_t>(args.Int(1, 0, 15));
    const auto bg = static_cast<uint8_t>(args.Int(2, 0, 15));
    const auto pattern = static_cast<uint8_t>(args.Int(3, 0, 31));
    const bool door = args.size() == 5 && args.Int(4, 0, 1) == 1;
    ray_alloc();
    rstate->world.wall_types[type] = {fg, bg, pattern, door};
}

void RayMove(Text text)
{
    const Arguments args = Expect(text, 1, 2, "Expected: RAY MOVE speed [, strafe]");
    common::RayWorld& world = Ready();
    const auto speed = static_cast<float>(args.Number(0));
    world.Move(speed, args.size() == 2 ? static_cast<float>(args.Number(1)) : 0.0f);
}

void RayTurn(Text text)
{
    const Arguments args = Expect(text, 1, 1, "Expected: RAY TURN degrees");
    // Turning needs no map, unlike moving.
    RayState& state = Initialised();
    if (!state.world.Turn(static_cast<float>(args.Number(0))))
        StandardError(Err::NumberOutOfBounds);
}

void RayCell(Text text)
{
    const Arguments args = Expect(text, 3, 3, "Expected: RAY CELL x, y, value");
    // The map has to be fetched before the coordinates are read, as its size sets their limits.
    common::RayWorld& world = WithMap();
    const int x = static_cast<int>(args.Int(0, 0, world.map_width - 1));
    const int y = static_cast<int>(args.Int(1, 0, world.map_height - 1));
    world.cells[y * world.map_width + x] = static_cast<uint8_t>(ray_get_walltype(args[2], 0));
}

void ray_cmd_cast(Text text)
{
    const Arguments args = Expect(text, 1, 1, "Expected: RAY CAST angle");
    const double angle = args.Number(0);
    common::RayWorld& world = Ready();
    // The angle is in degrees and absolute, not relative to the camera: 90 becomes about 1.5708.
    // The hit is kept in last_cast, where the CAST queries find it.
    const auto a = static_cast<float>(angle * 0.017453292);
    world.last_cast = world.Cast<float>(world.camera_x, world.camera_y, std::cos(a), std::sin(a));
}

void RayDoor(Text text)
{
    // Clearing without a state is not an error, since there is nothing to clear. No state is
    // created for it.
    if (const Text rest = checkstring(text, "CLEAR")) {
        checkend(rest);
        if (rstate)
            rstate->world.doors = {};
        return;
    }
    const Text close = checkstring(text, "CLOSE");
    const Arguments args = close ? Expect(close, 2, 2, "Expected: RAY DOOR CLOSE x, y")
                                 : Expect(text, 3, 3, "Expected: RAY DOOR x, y, offset");
    common::RayWorld& world = WithMap();
    const int x = static_cast<int>(args.Int(0, 0, world.map_width - 1));
    const int y = static_cast<int>(args.Int(1, 0, world.map_height - 1));
    // The offset is read just for the setting form, because CLOSE has two arguments. SetDoor
    // returns false when it cannot place the door, which is reported as the limit on active doors.
    if (close)
        world.CloseDoor(x, y);
    else if (!world.SetDoor(x, y, static_cast<float>(args.Number(2))))
        error("Maximum % active doors exceeded", common::kRayDoors);
}

void RaySprite(Text text)
{
    if (const Text rest = checkstring(text, "CLEAR")) {
        checkend(rest);
        if (rstate)
            rstate->world.sprites = {};
        return;
    }
    if (const Text rest = checkstring(text, "REMOVE")) {
        const Arguments args = Expect(rest, 1, 1, "Expected: RAY SPRITE REMOVE id");
        const int64_t id = args.Int(0, 0, common::kRaySprites - 1);
        // The id is range-checked even when there is no state, so a wrong one is reported either
        // way.
        if (rstate)
            rstate->world.sprites[id].active = false;
        return;
    }
    const Arguments args = Expect(text, 4, 4, "Expected: RAY SPRITE id, spritenum, x, y");
    ray_alloc();
    const int64_t id = args.Int(0, 0, common::kRaySprites - 1);
    const int64_t number = args.Int(1, 1, common::kRayMaxSpriteNumber);
    // The picture must be loaded when the sprite is placed. The world keeps its number and not the
    // picture, so BufferFrame looks it up again while drawing.
    if (!spritebuff[number] || !spritebuff[number]->image)
        error("Sprite buffer % not loaded", number);
    const auto x = static_cast<float>(args.Number(2));
    const auto y = static_cast<float>(args.Number(3));
    rstate->world.sprites[id] = {x, y, static_cast<int>(number), true};
}

// The 4-bit drawing buffer, with the sprites' 4-bit pictures.
class BufferFrame {
public:
    BufferFrame() : image_(SurfaceAt(WriteBuf)) {}
    int Width() const { return image_.width; }
    int Height() const { return image_.height; }
    void Put(int x, int y, uint8_t index) { image_.Set(x, y, index); }
    bool SpriteSize(int number, int& width, int& height) const
    {
        // Tested anew because the buffer may have been emptied since the sprite was placed.
        const SpriteRecord* sprite = spritebuff[number];
        if (!sprite || !sprite->image)
            return false;
        width = sprite->width;
        height = sprite->height;
        return true;
    }
    // Has no test for a missing picture, so `number` must have passed SpriteSize first. A
    // transparent pixel is reported as -1, which no 4-bit colour can equal.
    int SpritePixel(int number, int x, int y) const
    {
        const SpriteRecord* sprite = spritebuff[number];
        const uint8_t pixel = GetNibble(sprite->image + y * NibbleBytes(sprite->width), x);
        return pixel == sprite_transparent ? -1 : pixel;
    }

private:
    NibbleImage image_;
};

// The buffer must hold 4 bits a pixel: a 1-bit one is far smaller than what the passes write.
void RequireNibbleBuffer()
{
    if (!IsDrawingOnNibbles())
        error("Not available in mode 1");
}

void RayRender(Text)
{
    if (!WriteBuf)
        error("No framebuffer: use FRAMEBUFFER CREATE first");
    RequireNibbleBuffer();
    RayState& state = Initialised();
    WithMap();
    // The arrays are kept from render to render and replaced when the screen width has changed.
    // Freeing them first sets the column count to 0, and the new width is stored after both
    // allocations, so an error between them leaves the queries with nothing to index.
    if (state.columns != HRes) {
        ray_free_columns();
        state.depths = GetArray<float>(HRes);
        state.walls = GetArray<uint8_t>(HRes);
        state.columns = HRes;
    }
    BufferFrame frame;
    // Fills the distances and wall types as it draws, which is what DIST and WALL read later.
    common::RenderRayView<float>(state.world, frame, state.depths, state.walls);
    MarkChanged(DisplayArea());
    AutoRefresh();
}

void RayMinimap(Text text)
{
    const Arguments args = Expect(text, 3, 3, "Expected: RAY MINIMAP x, y, size");
    RayState& state = Initialised();
    if (!WriteBuf)
        error("No framebuffer");
    RequireNibbleBuffer();
    const int x = static_cast<int>(args.Int(0, 0, HRes - 1));
    const int y = static_cast<int>(args.Int(1, 0, VRes - 1));
    const int size = static_cast<int>(args.Int(2, 4, 256));
    BufferFrame frame;
    common::DrawRayMinimap(state.world, frame, x, y, size);
    MarkChanged(DisplayArea());
    AutoRefresh();
}

void RayClose(Text text)
{
    checkend(text);
    ray_close();
}

// Makes a query without arguments out of a lambda that reads one value. With no state the lambda
// is not called and the answer is integer 0, also for the fields that are otherwise floats.
template <auto Read>
Value Field(Text text)
{
    checkend(text);
    if (!rstate)
        return Value::Integer(0);
    return Read(*rstate);
}

// Without a render the limit is 0, so column 0 is accepted and the callers answer 0; a higher
// column is an error.
int64_t Column(Text text)
{
    const int last = rstate ? std::max(rstate->columns - 1, 0) : 0;
    return getint(text, 0, last);
}

Value Distance(Text text)
{
    const int64_t column = Column(text);
    return Value::Float(rstate && rstate->columns ? rstate->depths[column] : 0.0);
}

Value Wall(Text text)
{
    const int64_t column = Column(text);
    return Value::Integer(rstate && rstate->columns ? rstate->walls[column] : 0);
}

Value CellOrDoor(Text text, bool door)
{
    // The -1 keeps "no door here" apart from a door whose offset is 0.
    const Value none = door ? Value::Float(-1) : Value::Integer(0);
    // Without a map there are no limits to check coordinates against, so the arguments are not
    // read.
    if (!rstate || !rstate->world.HasMap())
        return none;
    const Arguments args = Expect(text, 2, 2, door ? "Expected: RAY(DOOR x, y)" : "Expected: RAY(CELL x, y)");
    common::RayWorld& world = rstate->world;
    const int x = static_cast<int>(args.Int(0, 0, world.map_width - 1));
    const int y = static_cast<int>(args.Int(1, 0, world.map_height - 1));
    if (!door)
        return Value::Integer(world.Cell(x, y));
    const common::RayDoor* slot = world.DoorAt(x, y);
    return slot ? Value::Float(slot->offset) : none;
}

Value Define(Text text)
{
    const Arguments args = Expect(text, 2, 2, "Expected: RAY(DEFINE type, property)");
    const int type = ray_get_walltype(args[0], 1);
    const int64_t property = args.Int(1, 0, 3);
    if (!rstate)
        return Value::Integer(0);
    const common::RayWallType& wall = rstate->world.wall_types[type];
    // The property number indexes this list: 0 colour, 1 background, 2 pattern, 3 door.
    const int values[4] = {wall.colour, wall.background, wall.pattern, wall.door};
    return Value::Integer(values[property]);
}

Value SpriteAt(Text text, bool want_y)
{
    const int64_t id = getint(text, 0, common::kRaySprites - 1);
    if (!rstate || !rstate->world.sprites[id].active)
        return Value::Float(0);
    const common::RaySprite& sprite = rstate->world.sprites[id];
    return Value::Float(want_y ? sprite.y : sprite.x);
}

// Ties a selector word to its reader, which gets the text of the arguments behind that word.
struct RayFunction {
    const char* keyword;
    Value (*read)(Text arguments);
};

constexpr RayFunction kRayFunctions[] = {
    {"MAPW", Field<[](RayState& s) { return Value::Integer(s.world.map_width); }>},
    {"MAPH", Field<[](RayState& s) { return Value::Integer(s.world.map_height); }>},
    {"CAMX", Field<[](RayState& s) { return Value::Float(s.world.camera_x); }>},
    {"CAMY", Field<[](RayState& s) { return Value::Float(s.world.camera_y); }>},
    {"CAMA", Field<[](RayState& s) { return Value::Float(s.world.camera_angle); }>},
    {"DIST", Distance},
    {"WALL", Wall},
    {"CELL", [](Text text) { return CellOrDoor(text, false); }},
    {"CASTDIST", Field<[](RayState& s) { return Value::Float(s.world.last_cast.distance); }>},
    {"CASTWALL", Field<[](RayState& s) { return Value::Integer(s.world.last_cast.wall); }>},
    {"CASTSIDE", Field<[](RayState& s) { return Value::Integer(s.world.last_cast.side); }>},
    {"CASTX", Field<[](RayState& s) { return Value::Integer(s.world.last_cast.x); }>},
    {"CASTY", Field<[](RayState& s) { return Value::Integer(s.world.last_cast.y); }>},
    {"DOOR", [](Text text) { return CellOrDoor(text, true); }},
    {"DEFINE", Define},
    {"SPRITES", Field<[](RayState& s) {
         // The member pointer serves as the test, so this counts the sprites whose active flag is
         // set.
         return Value::Integer(std::ranges::count_if(s.world.sprites, &common::RaySprite::active));
     }>},
    {"SPRITEX", [](Text text) { return SpriteAt(text, false); }},
    {"SPRITEY", [](Text text) { return SpriteAt(text, true); }},
};

} // namespace

// The arrays are reached through the state, so they are freed before it. Clearing the pointer lets
// a later setup form start from defaults, and makes a second close do nothing.
void ray_close()
{
    if (!rstate)
        return;
    ray_free_columns();
    FreeMemorySafe(&rstate->world.cells);
    FreeMemory(rstate);
    rstate = nullptr;
}

// Drops the pointer without freeing anything, so it fits where the memory is reclaimed by other
// means. With blocks still in use, it would lose track of them; ray_close is the one that frees.
void ForgetRaycaster()
{
    rstate = nullptr;
}

// RAY form [arguments]
void cmd_ray()
{
    static constexpr Subcommand kForms[] = {
        {"MAP", RayMap},        {"CAMERA", RayCamera}, {"COLOUR", RayColour}, {"COLOR", RayColour},
        {"DEFINE", RayDefine},  {"MOVE", RayMove},     {"TURN", RayTurn},     {"CELL", RayCell},
        {"CAST", ray_cmd_cast}, {"DOOR", RayDoor},     {"SPRITE", RaySprite}, {"MINIMAP", RayMinimap},
        {"RENDER", RayRender},  {"CLOSE", RayClose},
    };
    DispatchSubcommand(cmdline, kForms);
}

// RAY(selector [arguments])
void fun_ray()
{
    Text text = ep;
    const RayFunction* form = MatchKeyword(text, kRayFunctions);
    if (!form)
        SyntaxError();
    ReturnValue(form->read(text));
}

} // namespace fw
