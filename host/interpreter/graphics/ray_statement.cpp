// RAY and RAY( ): a grid-map raycaster with doors, sprites, collision and a minimap.

#include "common/graphics/palette.h"
#include "common/graphics/raycaster.h"
#include "common/text/encoding.h"
#include "host/devices/models/board.h"
#include "host/devices/models/display/colour_modes.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/core/syntax.h"
#include "host/interpreter/core/variables/arrays.h"
#include "host/interpreter/graphics/arguments.h"
#include "host/interpreter/graphics/raster.h"
#include "host/interpreter/graphics/sprites.h"
#include "host/interpreter/graphics/statements.h"

#include <numbers>
#include <string>
#include <vector>

namespace host {
namespace {

constexpr std::string_view kNotInitialised = "Raycaster not initialised";
constexpr std::string_view kNoMap = "No map defined";
constexpr std::string_view kNoFramebuffer = "No framebuffer: use FRAMEBUFFER CREATE first";

// What the RAY statements share from one to the next. world.cells points into cells, so it must be
// set again whenever that vector may have moved. depths and walls change size together, and the
// size of depths is also the range of columns that RAY( ) accepts. frame is working space for
// RENDER, and RayClose leaves it alone.
struct RayHost {
    bool initialised = false;
    common::RayWorld world;
    std::vector<uint8_t> cells;
    std::vector<float> depths; // one per column of the last RENDER
    std::vector<uint8_t> walls;
    std::vector<uint8_t> frame; // colour indexes, display width x height
};

RayHost g_Ray;

// MAP, CAMERA, COLOUR, DEFINE and SPRITE call this, so a program may begin with any of them. Only
// the first call, or the first after RayClose, resets the world; later ones keep the map, camera
// and wall types.
void RayInit()
{
    if (g_Ray.initialised)
        return;
    g_Ray.initialised = true;
    g_Ray.world = {};
    g_Ray.cells.clear();
    g_Ray.depths.clear();
    g_Ray.walls.clear();
}

// The stored fields stay readable through RAY( ) until the next RayInit.
void RayClose()
{
    g_Ray.initialised = false;
    // A width of 0 is the mark of having no map: RayReady and RequireMap refuse it, and ScanCell
    // then skips its range checks.
    g_Ray.world.map_width = g_Ray.world.map_height = 0;
    g_Ray.world.cells = nullptr;
    g_Ray.cells.assign(1, 0);
    g_Ray.depths.clear();
    g_Ray.walls.clear();
}

const RunReset kReset{RayClose};

// The order matters for the message: a closed raycaster has no map either, and should be reported
// as not initialised.
bool RayReady()
{
    return Require(g_Ray.initialised, kNotInitialised) && Require(g_Ray.world.map_width > 0, kNoMap);
}

// One message for both cases. CELL and DOOR call this before they read coordinates, whose ranges
// come from the map.
bool RequireMap()
{
    return Require(g_Ray.initialised && g_Ray.world.map_width > 0, kNoMap);
}

// A type is a number or a single character in the code of the string maps. After an error the
// answer is `low`, so callers must check for a pending error before they store it. CELL passes 0
// and DEFINE passes 1: type 0 can be placed but not defined.
int64_t EvalRayWallType(int64_t low)
{
    constexpr int64_t kHigh = common::kRayWallTypes - 1;
    const InterpValue value = EvalExpression();
    if (ErrorPending())
        return low;
    int64_t type = 0;
    if (value.IsString()) {
        if (!Require(value.text.size() == 1, "Expected single character for wall type"))
            return low;
        type = common::DecodeRayMapChar(value.text[0]);
        if (!Require(type >= 0, "Invalid wall type character"))
            return low;
    } else {
        // The clamp keeps huge numbers within what the cast can hold. Fractions are cut towards
        // zero, so 2.9 becomes 2.
        type = static_cast<int64_t>(std::clamp(std::trunc(value.number), -9e18, 9e18));
    }
    if (!Require(type >= low && type <= kHigh, std::to_string(type) + " is invalid (valid is " + std::to_string(low) +
                                                   " to " + std::to_string(kHigh) + ")"))
        return low;
    return type;
}

// A value comes back even after an error, so the caller must ask ErrorPending before using it.
double EvalNumberThenComma()
{
    const double value = EvalNumber();
    if (!ErrorPending())
        ReadText(",", "Syntax error: , expected");
    return value;
}

// With an error already pending the comma is not looked for, so callers need no check of their own
// between a value and its comma.
bool Comma(std::string_view usage)
{
    return !ErrorPending() && ExpectText(",", usage);
}

// Needs a map: a width of 0 would make the range 0 to -1.
int64_t EvalCellX()
{
    return EvalIntInRange(0, g_Ray.world.map_width - 1);
}

int64_t EvalCellY()
{
    return EvalIntInRange(0, g_Ray.world.map_height - 1);
}

void RayMap()
{
    constexpr std::string_view kUsage = "Expected: RAY MAP w, h, map%() or map$()";
    const int64_t w = EvalIntInRange(1, common::kRayMaxMapSize);
    if (!Comma(kUsage))
        return;
    const int64_t h = EvalIntInRange(1, common::kRayMaxMapSize);
    if (!Comma(kUsage))
        return;
    RayInit();
    common::RayWorld& world = g_Ray.world;
    // RayInit has to come before this, as it may reset the world. The resize may move the vector,
    // so the pointer is set after it. The new size stands even if the array is then refused, with
    // the cells that the vector holds by then.
    g_Ray.cells.resize(w * h, 0);
    world.cells = g_Ray.cells.data();
    world.map_width = static_cast<int>(w);
    world.map_height = static_cast<int>(h);
    const ArrayRef array = ScanArrayArgument();
    if (!array || !ExpectStatementEnd())
        return;
    if (array.IsString()) {
        if (!Require(array.Count() >= h, "String array too small: need " + std::to_string(h) + " rows"))
            return;
        // One string per row: character k of row r goes to cell r * w + k, so with w = 10
        // character 3 of row 2 is cell 23. Characters beyond w and rows beyond h are ignored. An
        // invalid character ends the statement, and the cells before it stay written.
        for (int64_t r = 0; r < h; ++r) {
            const std::u16string row = array.ValueAt(r).text;
            if (!Require(static_cast<int64_t>(row.size()) >= w,
                         "Row " + std::to_string(r) + " string too short: need " + std::to_string(w) + " chars"))
                return;
            for (int64_t k = 0; k < w; ++k) {
                const int value = common::DecodeRayMapChar(row[k]);
                if (!Require(value >= 0, "Invalid map character '" + common::ToUtf8(row.substr(k, 1)) + "' at row " +
                                             std::to_string(r) + ", col " + std::to_string(k)))
                    return;
                g_Ray.cells[r * w + k] = static_cast<uint8_t>(std::min(value, 31));
            }
        }
        return;
    }
    if (!Require(array.IsInteger(), "Expected an integer array") ||
        !Require(array.Count() >= w * h, "Map array too small: need " + std::to_string(w * h) + " elements"))
        return;
    // The array is read flat, cell i being column i % w of row i / w. Values out of range are
    // moved to the limit and raise nothing: 40 becomes 31 and -1 becomes 0.
    for (int64_t i = 0; i < w * h; ++i)
        g_Ray.cells[i] = static_cast<uint8_t>(std::clamp<int64_t>(array.IntegerAt(i), 0, 31));
}

// Position and angle are all read before anything is stored, so an error in them leaves the camera
// as it was. The field of view is read later, and an error there leaves the new position with the
// old field.
void RayCamera()
{
    const double x = EvalNumberThenComma();
    if (ErrorPending())
        return;
    const double y = EvalNumberThenComma();
    if (ErrorPending())
        return;
    const double angle = EvalNumber();
    if (ErrorPending())
        return;
    RayInit();
    common::RayWorld& world = g_Ray.world;
    world.camera_x = static_cast<float>(x);
    world.camera_y = static_cast<float>(y);
    world.camera_angle = static_cast<float>(angle);
    if (AcceptText(",")) {
        const double fov = EvalNumber();
        if (ErrorPending())
            return;
        world.field_of_view = static_cast<float>(fov);
    }
    // std::clamp would let NaN through, hence the test before it. Otherwise 5 becomes 10 and 200
    // becomes 170. Without a fourth argument the stored value passes through here again.
    world.field_of_view = std::isnan(world.field_of_view) ? 60.0f : std::clamp(world.field_of_view, 10.0f, 170.0f);
    ReportLeftoverText();
}

// Two values are compulsory. After the first, Comma raises the usage error, and `count == 1` keeps
// the loop condition from looking for the same comma twice. From the second on, the loop ends
// where no comma follows. It stops at six, the size of `values`, and leaves a seventh to
// ExpectStatementEnd.
void RayColour()
{
    int64_t values[6] = {};
    int count = 0;
    do {
        // `count` is still the index of the value being read: 0 to 3 are colours, 4 and 5 are
        // patterns.
        values[count] = EvalIntInRange(0, count < 4 ? 15 : 31);
        ++count;
        if (count == 1 &&
            !Comma("Expected: RAY COLOUR floor, ceiling [, floor_bg, ceiling_bg, floor_pat, ceiling_pat]"))
            return;
    } while (!ErrorPending() && count < 6 && (count == 1 || AcceptText(",")));
    if (!ExpectStatementEnd())
        return;
    RayInit();
    common::RayWorld& world = g_Ray.world;
    // With three to five values the extra ones are checked but not used: 1, 2, 3 gives floor 1 on
    // 1 and ceiling 2 on 2, both with pattern 0.
    const bool all = count == 6;
    world.floor_colour = static_cast<int>(values[0]);
    world.ceiling_colour = static_cast<int>(values[1]);
    world.floor_background = static_cast<int>(all ? values[2] : values[0]);
    world.ceiling_background = static_cast<int>(all ? values[3] : values[1]);
    world.floor_pattern = static_cast<int>(all ? values[4] : 0);
    world.ceiling_pattern = static_cast<int>(all ? values[5] : 0);
}

void RayDefine()
{
    constexpr std::string_view kUsage = "Expected: RAY DEFINE type, fg, bg, pattern [, door]";
    const int64_t type = EvalRayWallType(1);
    if (!Comma(kUsage))
        return;
    const int64_t fg = EvalIntInRange(0, 15);
    if (!Comma(kUsage))
        return;
    const int64_t bg = EvalIntInRange(0, 15);
    if (!Comma(kUsage))
        return;
    const int64_t pattern = EvalIntInRange(0, 31);
    // Leaving the argument out equals 0, so defining a door type again without it clears its door
    // flag.
    const int64_t door = !ErrorPending() && AcceptText(",") ? EvalIntInRange(0, 1) : 0;
    if (!ExpectStatementEnd())
        return;
    RayInit();
    g_Ray.world.wall_types[type] = {static_cast<uint8_t>(fg), static_cast<uint8_t>(bg), static_cast<uint8_t>(pattern),
                                    door == 1};
}

void RayMove()
{
    const double forward = EvalNumber();
    const double strafe = !ErrorPending() && AcceptText(",") ? EvalNumber() : 0;
    if (ExpectStatementEnd() && RayReady())
        g_Ray.world.Move(forward, strafe);
}

// Asks only for an initialised raycaster, not for a map as RayMove does.
void RayTurn()
{
    const double degrees = EvalNumber();
    if (ExpectStatementEnd() && Require(g_Ray.initialised, kNotInitialised))
        RaiseUnless(g_Ray.world.Turn(degrees), kOutOfBounds);
}

void RayCell()
{
    constexpr std::string_view kUsage = "Expected: RAY CELL x, y, value";
    if (!RequireMap())
        return;
    const int64_t x = EvalCellX();
    if (!Comma(kUsage))
        return;
    const int64_t y = EvalCellY();
    if (!Comma(kUsage))
        return;
    const int64_t value = EvalRayWallType(0);
    if (ExpectStatementEnd())
        g_Ray.cells[y * g_Ray.world.map_width + x] = static_cast<uint8_t>(value);
}

void RayCast()
{
    const double angle = EvalNumber();
    if (!ExpectStatementEnd() || !RayReady())
        return;
    common::RayWorld& world = g_Ray.world;
    // The angle is in degrees and does not depend on where the camera looks: 0 points along +x and
    // 90 along +y. Only the starting point is the camera's.
    const double a = angle * std::numbers::pi / 180;
    const auto hit = world.Cast<double>(world.camera_x, world.camera_y, std::cos(a), std::sin(a));
    // Kept for RAY(CASTDIST) and the other CAST selectors, which never cast themselves.
    world.last_cast = {static_cast<float>(hit.distance), hit.wall, hit.side, hit.x, hit.y};
}

void RayDoor()
{
    // CLEAR comes before the map check and works without a map; the other forms need one for their
    // coordinate ranges.
    if (AcceptKeyword("CLEAR")) {
        if (ExpectStatementEnd())
            g_Ray.world.doors = {};
        return;
    }
    // Read ahead of the coordinates because it decides both the usage text and whether an offset
    // must follow.
    const bool close = AcceptKeyword("CLOSE");
    const std::string_view usage = close ? "Expected: RAY DOOR CLOSE x, y" : "Expected: RAY DOOR x, y, offset";
    if (!RequireMap())
        return;
    const int64_t x = EvalCellX();
    if (!Comma(usage))
        return;
    const int64_t y = EvalCellY();
    if (close) {
        if (ExpectStatementEnd())
            g_Ray.world.CloseDoor(static_cast<int>(x), static_cast<int>(y));
        return;
    }
    if (!Comma(usage))
        return;
    const double offset = EvalNumber();
    if (ExpectStatementEnd())
        RaiseUnless(g_Ray.world.SetDoor(static_cast<int>(x), static_cast<int>(y), static_cast<float>(offset)),
                "Maximum 8 active doors exceeded");
}

void RaySprite()
{
    if (AcceptKeyword("CLEAR")) {
        if (ExpectStatementEnd())
            g_Ray.world.sprites = {};
        return;
    }
    if (AcceptKeyword("REMOVE")) {
        const int64_t id = EvalIntInRange(0, common::kRaySprites - 1);
        // Only the flag changes. The coordinates stay in the slot, but SpriteCoordinate answers 0
        // while it is inactive.
        if (ExpectStatementEnd())
            g_Ray.world.sprites[id].active = false;
        return;
    }
    constexpr std::string_view kUsage = "Expected: RAY SPRITE id, spritenum, x, y";
    const int64_t id = EvalIntInRange(0, common::kRaySprites - 1);
    if (!Comma(kUsage))
        return;
    const int64_t number = EvalIntInRange(1, common::kRayMaxSpriteNumber);
    if (!Comma(kUsage))
        return;
    RayInit();
    // The slot will hold the sprite's number, not its pixels. IndexFrame looks the picture up
    // during RENDER, so one replaced in the meantime shows in its new form.
    if (!Require(g_SpriteTable[number].pixels.Exists(), "Sprite buffer " + std::to_string(number) + " not loaded"))
        return;
    const double x = EvalNumberThenComma();
    if (ErrorPending())
        return;
    const double y = EvalNumber();
    if (ExpectStatementEnd())
        g_Ray.world.sprites[id] = {static_cast<float>(x), static_cast<float>(y), static_cast<int>(number), true};
}

// The raycaster's frame of colour indexes, with the sprites of the sprite table.
class IndexFrame {
public:
    // The buffer is borrowed: it must hold width x height bytes and stay in place while the frame
    // is used. The see-through colour is packed once, ready for comparison with packed pixels.
    IndexFrame(uint8_t* pixels, int width, int height)
        : pixels_(pixels), width_(width), height_(height),
          see_through_(common::PackRgb121(g_SpriteSettings.see_through))
    {
    }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Nothing is clipped here, so x and y must lie inside the frame.
    void Put(int x, int y, uint8_t index) { pixels_[static_cast<size_t>(y) * width_ + x] = index; }
    // The sizes are written even when the answer is false.
    bool SpriteSize(int number, int& width, int& height) const
    {
        const Picture& picture = g_SpriteTable[number].pixels;
        width = picture.Width();
        height = picture.Height();
        return picture.Exists();
    }
    int SpritePixel(int number, int x, int y) const
    {
        // The comparison follows the packing, so every shade that packs to the see-through
        // colour's index is left out too, not just the exact colour.
        const uint8_t index = common::PackRgb121(g_SpriteTable[number].pixels.At(x, y));
        return index == see_through_ ? -1 : index;
    }

private:
    uint8_t* pixels_;
    int width_;
    int height_;
    uint8_t see_through_;
};

// The minimap goes straight onto the drawing target.
struct TargetFrame {
    int Width() const { return g_DisplayState.Width; }
    int Height() const { return g_DisplayState.Height; }
    // Unlike IndexFrame, this converts the colour and looks up the target for each point.
    void Put(int x, int y, uint8_t index) { PlotPaletteColour(x, y, index); }
};

bool DrawsOnDisplay()
{
    return g_DisplayState.DrawTarget == Surface::Display;
}

void PresentRayFrame(int width, int height)
{
    // The 16 colours are converted once here and not again for each pixel.
    std::array<Pixel, 16> colours;
    for (int i = 0; i < 16; ++i)
        colours[i] = ColourToScreenRgb(Rgb121PaletteColour(i));
    Picture& target = DrawingPicture();
    // Only the overlap is copied, and each side keeps its own row length: with a frame 320 wide
    // and a target 200 wide, row 2 is read from 640 and written at 400.
    const int shown_width = std::min(width, target.Width());
    const int shown_height = std::min(height, target.Height());
    std::span<Pixel> pixels = target.Pixels();
    for (int y = 0; y < shown_height; ++y) {
        const uint8_t* from = &g_Ray.frame[static_cast<size_t>(y) * width];
        Pixel* to = &pixels[static_cast<size_t>(y) * target.Width()];
        for (int x = 0; x < shown_width; ++x)
            to[x] = colours[from[x] & 15];
    }
}

void RayRender()
{
    if (!ExpectStatementEnd())
        return;
    const int width = g_DisplayState.Width, height = g_DisplayState.Height;
    if (!Require(width > 0 && PictureOf(Surface::Display).Exists() && !DrawsOnDisplay(), kNoFramebuffer) || !RayReady())
        return;
    // The buffer only grows; a smaller display uses the front of it with shorter rows.
    if (g_Ray.frame.size() < static_cast<size_t>(width) * height)
        g_Ray.frame.resize(static_cast<size_t>(width) * height);
    // These must match the width exactly, since the renderer gets bare pointers and RAY(DIST) and
    // RAY(WALL) take their range of columns from the size.
    if (g_Ray.depths.size() != static_cast<size_t>(width)) {
        g_Ray.depths.assign(width, 0);
        g_Ray.walls.assign(width, 0);
    }
    IndexFrame frame(g_Ray.frame.data(), width, height);
    common::RenderRayView<double>(g_Ray.world, frame, g_Ray.depths.data(), g_Ray.walls.data());
    PresentRayFrame(width, height);
}

void RayMinimap()
{
    constexpr std::string_view kUsage = "Expected: RAY MINIMAP x, y, size";
    // Comes first because the ranges of x and y are taken from the display's size.
    if (!RequireDisplay())
        return;
    const int64_t x = EvalIntInRange(0, g_DisplayState.Width - 1);
    if (!Comma(kUsage))
        return;
    const int64_t y = EvalIntInRange(0, g_DisplayState.Height - 1);
    if (!Comma(kUsage))
        return;
    const int64_t size = EvalIntInRange(4, 256);
    if (!ExpectStatementEnd() || !Require(g_Ray.initialised, kNotInitialised) ||
        !Require(!DrawsOnDisplay(), "No framebuffer"))
        return;
    TargetFrame frame;
    common::DrawRayMinimap(g_Ray.world, frame, static_cast<int>(x), static_cast<int>(y), static_cast<int>(size));
}

void RayCloseStatement()
{
    // RayClose also serves as the run reset, where there is no statement to parse, so the check
    // for the end stays out here.
    if (ExpectStatementEnd())
        RayClose();
}

// A column of the last RENDER; 0 to 0 before any.
int64_t EvalColumn()
{
    // Without the max, an empty `depths` would make the range 0 to -1.
    return EvalIntInRange(0, std::max<int64_t>(static_cast<int64_t>(g_Ray.depths.size()) - 1, 0));
}

// x, y of a cell: with no map, two plain numbers and no range checks.
bool ScanCell(std::string_view selector, int64_t& x, int64_t& y)
{
    // The two numbers are still consumed, so that FnRay finds its closing bracket next. The false
    // makes RAY(CELL) answer 0 and RAY(DOOR) answer -1.
    if (g_Ray.world.map_width == 0) {
        EvalNumber();
        AcceptText(",");
        EvalNumber();
        return false;
    }
    x = EvalCellX();
    if (!Comma("Expected: RAY(" + std::string(selector) + " x, y)"))
        return false;
    y = EvalCellY();
    return !ErrorPending();
}

// What RAY( ) answers, by selector. An answer reads the selector's own arguments; the name is for its messages.
struct RayQuery {
    std::string_view name;
    bool is_float;
    double (*answer)(std::string_view name);
};

template <typename Value>
double ColumnValue(const std::vector<Value>& values)
{
    const int64_t column = EvalColumn();
    // Before any RENDER column 0 passes the range check, and the size test then gives 0 instead of
    // reading an empty vector.
    return !ErrorPending() && column < std::ssize(values) ? values[column] : 0;
}

double CellValue(std::string_view name)
{
    int64_t x = 0, y = 0;
    return ScanCell(name, x, y) ? g_Ray.world.Cell(static_cast<int>(x), static_cast<int>(y)) : 0;
}

// -1 where no door is open.
double DoorOffset(std::string_view name)
{
    int64_t x = 0, y = 0;
    if (!ScanCell(name, x, y))
        return -1;
    const common::RayDoor* door = g_Ray.world.DoorAt(static_cast<int>(x), static_cast<int>(y));
    return door ? door->offset : -1;
}

// The member pointer lets SPRITEX and SPRITEY share one reader.
double SpriteCoordinate(float common::RaySprite::*coordinate)
{
    const common::RaySprite& sprite = g_Ray.world.sprites[EvalIntInRange(0, common::kRaySprites - 1)];
    return sprite.active ? sprite.*coordinate : 0;
}

// DEFINE type, property: 0 colour, 1 background, 2 pattern, 3 door
double WallTypeProperty(std::string_view)
{
    const int64_t type = EvalRayWallType(1);
    if (!Comma("Expected: RAY(DEFINE type, property)"))
        return 0;
    const int64_t property = EvalIntInRange(0, 3);
    // Tested only after both arguments are read, so the closing bracket is still next. A raycaster
    // that is not initialised answers 0 and raises no error.
    if (!g_Ray.initialised || ErrorPending())
        return 0;
    const common::RayWallType& wall = g_Ray.world.wall_types[type];
    const std::array<double, 4> properties = {static_cast<double>(wall.colour), static_cast<double>(wall.background),
                                              static_cast<double>(wall.pattern), static_cast<double>(wall.door)};
    return properties[property];
}

// Names are matched whole, so the order is free. The lambdas capture nothing because `answer` is a
// plain function pointer.
constexpr RayQuery kRayQueries[] = {
    {"MAPW", false, [](std::string_view) -> double { return g_Ray.world.map_width; }},
    {"MAPH", false, [](std::string_view) -> double { return g_Ray.world.map_height; }},
    {"CAMX", true, [](std::string_view) -> double { return g_Ray.world.camera_x; }},
    {"CAMY", true, [](std::string_view) -> double { return g_Ray.world.camera_y; }},
    {"CAMA", true, [](std::string_view) -> double { return g_Ray.world.camera_angle; }},
    {"DIST", true, [](std::string_view) { return ColumnValue(g_Ray.depths); }},
    {"WALL", false, [](std::string_view) { return ColumnValue(g_Ray.walls); }},
    {"CELL", false, CellValue},
    {"DOOR", true, DoorOffset},
    {"CASTDIST", true, [](std::string_view) -> double { return g_Ray.world.last_cast.distance; }},
    {"CASTWALL", false, [](std::string_view) -> double { return g_Ray.world.last_cast.wall; }},
    {"CASTSIDE", false, [](std::string_view) -> double { return g_Ray.world.last_cast.side; }},
    {"CASTX", false, [](std::string_view) -> double { return g_Ray.world.last_cast.x; }},
    {"CASTY", false, [](std::string_view) -> double { return g_Ray.world.last_cast.y; }},
    {"SPRITES", false,
     [](std::string_view) -> double { return std::ranges::count_if(g_Ray.world.sprites, &common::RaySprite::active); }},
    {"SPRITEX", true, [](std::string_view) { return SpriteCoordinate(&common::RaySprite::x); }},
    {"SPRITEY", true, [](std::string_view) { return SpriteCoordinate(&common::RaySprite::y); }},
    {"DEFINE", false, WallTypeProperty},
};

} // namespace

// Each handler reads its own arguments and checks for the end of the statement itself, so a new
// form needs only an entry in the table and a handler that does the same.
void StmtRay()
{
    if (!Require(IsRp2350Edition(), "RAY is only on the RP2350 (Zedu 2) firmware"))
        return;
    static constexpr Subcommand kForms[] = {
        {"MAP", RayMap},       {"CAMERA", RayCamera},
        {"COLOUR", RayColour}, {"COLOR", RayColour},
        {"DEFINE", RayDefine}, {"MOVE", RayMove},
        {"TURN", RayTurn},     {"CELL", RayCell},
        {"CAST", RayCast},     {"DOOR", RayDoor},
        {"SPRITE", RaySprite}, {"MINIMAP", RayMinimap},
        {"RENDER", RayRender}, {"CLOSE", RayCloseStatement},
    };
    DispatchSubcommand(kForms, "Syntax error: use RAY MAP | CAMERA | COLOUR | DEFINE | MOVE | TURN | CELL | CAST | "
                               "DOOR | SPRITE | MINIMAP | RENDER | CLOSE");
}

// RAY(selector [arguments])
void FnRay(InterpValue& result)
{
    if (!Require(IsRp2350Edition(), "RAY( ) is only on the RP2350 (Zedu 2) firmware") || !ExpectText("("))
        return;
    const std::string selector = ScanName();
    const RayQuery* query = std::ranges::find(kRayQueries, selector, &RayQuery::name);
    if (query == std::end(kRayQueries))
        return SetInterpreterError("Syntax error in RAY( )");
    // The answer reads the arguments between the selector and the bracket. The result is set only
    // once the bracket is found, and `is_float` decides its type, since every answer comes back as
    // a double.
    const double value = query->answer(query->name);
    if (!ExpectText(")"))
        return;
    if (query->is_float)
        SetValueFloat(result, value);
    else
        SetValueInteger(result, static_cast<int64_t>(value));
}

} // namespace host
