// The grid-map raycaster of both engines: the world, the ray walk, collision, and the floor, wall, sprite and minimap
// passes. The walk and the passes are templated over the engine's number type; they draw 4-bit RGB121 colour indexes
// (bit 3 red, bits 2 and 1 green, bit 0 blue) through a frame that provides:
//     int Width() const; int Height() const;
//     void Put(int x, int y, uint8_t index);     // on the frame, not checked
//     bool SpriteSize(int number, int& width, int& height) const;  // false when the sprite holds no picture
//     int SpritePixel(int number, int x, int y) const;             // an index, or -1 where it is see-through
// Parsing and messages stay with each engine.
#pragma once

#include "common/graphics/scan_fill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace common {

inline constexpr int kRayMaxMapSize = 256;
inline constexpr int kRayWallTypes = 32;
inline constexpr int kRayDoors = 8;
inline constexpr int kRaySprites = 32;
inline constexpr int kRayMaxSpriteNumber = 64;

struct RayWallType {
    uint8_t colour;
    uint8_t background;
    uint8_t pattern;
    bool door;
};

struct RayDoor {
    int x, y;
    float offset; // 0 closed, 1 fully open
    bool active;
};

struct RaySprite {
    float x, y;
    int number; // of a sprite, 1 to 64
    bool active;
};

template <typename Real>
struct RayHit {
    Real distance;
    int wall;
    int side; // 0: the last step crossed a line of constant x, 1: of constant y
    int x, y; // the cell, which may lie just outside the map
};

// "0" to "9" are 0 to 9, letters of either case 10 to 35, anything else -1.
constexpr int DecodeRayMapChar(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return -1;
}

// Lowers the green level of a colour index by one step, for faces hit on side 1.
constexpr uint8_t RayShade(uint8_t c)
{
    int green = (c >> 1) & 3;
    if (green > 0)
        --green;
    return static_cast<uint8_t>((c & 9) | green << 1);
}

constexpr bool RayPatternCovers(int pattern, int column, int row)
{
    return FillPatternTable[pattern][row & 7] & (0x80 >> (column & 7));
}

// A cell number of a coordinate cut toward zero, held far enough from the ends of int that steps can't overflow.
template <typename Real>
int RayCellOf(Real value)
{
    if (std::isnan(value))
        return -kRayMaxMapSize - 2;
    return static_cast<int>(std::clamp<double>(value, -(1 << 20), 1 << 20));
}

// The world: map cells (held by the engine), camera, surfaces, wall types, doors and sprites.
struct RayWorld {
    int map_width = 0;
    int map_height = 0;
    uint8_t* cells = nullptr; // map_width x map_height, row after row
    float camera_x = 0, camera_y = 0;
    float camera_angle = 0; // degrees; 0 looks along +x, 90 along +y
    float field_of_view = 60;
    int floor_colour = 0, floor_background = 0;
    int ceiling_colour = 7, ceiling_background = 7;
    int floor_pattern = 0, ceiling_pattern = 0;
    std::array<RayWallType, kRayWallTypes> wall_types = DefaultWallTypes();
    std::array<RayDoor, kRayDoors> doors{};
    std::array<RaySprite, kRaySprites> sprites{};
    RayHit<float> last_cast{};

    static constexpr std::array<RayWallType, kRayWallTypes> DefaultWallTypes()
    {
        std::array<RayWallType, kRayWallTypes> types{};
        for (int t = 1; t < kRayWallTypes; ++t) {
            const bool door = t >= 16;
            types[t] = {static_cast<uint8_t>(door ? 14 : 6), static_cast<uint8_t>(door ? 12 : 4),
                        static_cast<uint8_t>(t - 1), door};
        }
        return types;
    }

    bool HasMap() const { return map_width > 0 && cells; }
    bool InMap(int x, int y) const { return x >= 0 && y >= 0 && x < map_width && y < map_height; }
    int Cell(int x, int y) const { return InMap(x, y) ? cells[y * map_width + x] : 0; }
    bool IsDoor(int value) const { return value > 0 && value < kRayWallTypes && wall_types[value].door; }

    float DoorOffsetAt(int x, int y) const
    {
        const RayDoor* door = DoorAt(x, y);
        return door ? door->offset : 0.0f;
    }

    const RayDoor* DoorAt(int x, int y) const
    {
        for (const RayDoor& door : doors) {
            if (door.active && door.x == x && door.y == y)
                return &door;
        }
        return nullptr;
    }
    RayDoor* DoorAt(int x, int y)
    {
        for (RayDoor& door : doors) {
            if (door.active && door.x == x && door.y == y)
                return &door;
        }
        return nullptr;
    }

    // False when all the slots are taken by other cells.
    bool SetDoor(int x, int y, float offset)
    {
        offset = std::isnan(offset) ? 0.0f : std::clamp(offset, 0.0f, 1.0f);
        if (RayDoor* door = DoorAt(x, y)) {
            door->offset = offset;
            return true;
        }
        for (RayDoor& door : doors) {
            if (!door.active) {
                door = {x, y, offset, true};
                return true;
            }
        }
        return false;
    }

    void CloseDoor(int x, int y)
    {
        if (RayDoor* door = DoorAt(x, y))
            door->active = false;
    }

    bool CellBlocks(int x, int y) const
    {
        const int value = Cell(x, y);
        return value != 0 && !(IsDoor(value) && DoorOffsetAt(x, y) >= 1);
    }

    // Whether a body of half-width 0.25 at (x, y) overlaps a blocking cell or leaves the map.
    template <typename Real>
    bool IsBlocked(Real x, Real y) const
    {
        constexpr Real kRadius = Real(0.25);
        if (!HasMap())
            return true;
        const int x0 = RayCellOf(x - kRadius), x1 = RayCellOf(x + kRadius);
        const int y0 = RayCellOf(y - kRadius), y1 = RayCellOf(y + kRadius);
        if (x0 < 0 || x1 >= map_width || y0 < 0 || y1 >= map_height)
            return true;
        return CellBlocks(x0, y0) || CellBlocks(x1, y0) || CellBlocks(x0, y1) || CellBlocks(x1, y1);
    }

    // Forward along the heading and strafe to its right, sliding along a wall that blocks one of the two axes.
    template <typename Real>
    void Move(Real forward, Real strafe)
    {
        const Real a = static_cast<Real>(camera_angle * Real(0.017453292));
        const Real nx = camera_x + forward * std::cos(a) - strafe * std::sin(a);
        const Real ny = camera_y + forward * std::sin(a) + strafe * std::cos(a);
        if (!IsBlocked(nx, ny)) {
            camera_x = static_cast<float>(nx);
            camera_y = static_cast<float>(ny);
        } else if (!IsBlocked(nx, Real(camera_y))) {
            camera_x = static_cast<float>(nx);
        } else if (!IsBlocked(Real(camera_x), ny)) {
            camera_y = static_cast<float>(ny);
        }
    }

    // False for an angle that is not finite; the heading then stays.
    bool Turn(double degrees)
    {
        const double angle = std::fmod(static_cast<double>(camera_angle) + degrees, 360.0);
        if (!std::isfinite(angle))
            return false;
        const auto turned = static_cast<float>(angle < 0 ? angle + 360 : angle);
        camera_angle = turned >= 360.0f ? 0.0f : turned;
        return true;
    }

    // Walks the grid from (px, py) along (dx, dy) to the first wall, or to the first cell outside the map, which
    // counts as wall type 1. The distance is measured along the direction's own length, at least 0.001.
    template <typename Real>
    RayHit<Real> Cast(Real px, Real py, Real dx, Real dy) const
    {
        constexpr Real kFar = Real(1e30);
        constexpr Real kNear = Real(0.001);
        int cx = RayCellOf(px), cy = RayCellOf(py);
        const Real delta_x = dx == 0 ? kFar : std::abs(1 / dx);
        const Real delta_y = dy == 0 ? kFar : std::abs(1 / dy);
        const int step_x = dx < 0 ? -1 : 1;
        const int step_y = dy < 0 ? -1 : 1;
        Real side_x = dx < 0 ? (px - cx) * delta_x : (cx + 1 - px) * delta_x;
        Real side_y = dy < 0 ? (py - cy) * delta_y : (cy + 1 - py) * delta_y;
        int side = 0;
        const auto travelled = [&] { return std::max(kNear, side == 0 ? side_x - delta_x : side_y - delta_y); };
        for (;;) {
            if (side_y > side_x) {
                cx += step_x;
                side_x += delta_x;
                side = 0;
            } else {
                cy += step_y;
                side_y += delta_y;
                side = 1;
            }
            if (!InMap(cx, cy))
                return {travelled(), 1, side, cx, cy};
            const int value = cells[cy * map_width + cx];
            if (value == 0)
                continue;
            if (!IsDoor(value))
                return {travelled(), value, side, cx, cy};
            const float offset = DoorOffsetAt(cx, cy);
            if (offset <= 0)
                return {travelled(), value, side, cx, cy};
            if (offset >= 1)
                continue;
            const Real along = side == 1 ? travelled() * dx + px : travelled() * dy + py;
            if (!(offset > along - std::floor(along)))
                return {travelled(), value, side, cx, cy};
        }
    }
};

// The view from the camera: floor and ceiling, walls with a depth and a wall type per column, then the sprites far to
// near, each column hidden where a wall stands nearer. `depths` and `walls` hold one entry per frame column.
template <typename Real, typename Frame>
void RenderRayView(const RayWorld& world, Frame& frame, float* depths, uint8_t* walls)
{
    const int width = frame.Width(), height = frame.Height();
    if (width <= 0 || height <= 0)
        return;
    const int half_height = height / 2, half_width = width / 2;
    const Real a = static_cast<Real>(world.camera_angle * Real(0.017453292));
    const Real dir_x = std::cos(a), dir_y = std::sin(a);
    const Real t = std::tan(Real(0.5) * world.field_of_view * Real(0.017453292));
    const Real plane_x = -dir_y * t, plane_y = dir_x * t;
    const Real px = world.camera_x, py = world.camera_y;
    const auto pattern_of = [](int p) { return p >= 0 && p < kFillPatternCount ? p : 0; };

    // Floor and ceiling share a pass: the ceiling row mirrors the floor row.
    const int floor_pattern = pattern_of(world.floor_pattern), ceiling_pattern = pattern_of(world.ceiling_pattern);
    const Real ray0_x = dir_x - plane_x, ray0_y = dir_y - plane_y;
    const Real ray1_x = dir_x + plane_x, ray1_y = dir_y + plane_y;
    for (int p = 1; half_height + p < height; ++p) {
        const Real row_distance = Real(half_height) / p;
        const Real step_x = (ray1_x - ray0_x) * row_distance / width;
        const Real step_y = (ray1_y - ray0_y) * row_distance / width;
        Real fx = px + row_distance * ray0_x, fy = py + row_distance * ray0_y;
        const int floor_row = half_height + p, ceiling_row = height - 1 - floor_row;
        for (int x = 0; x < width; ++x) {
            const int tx = RayCellOf(fx * 16) & 7, ty = RayCellOf(fy * 16) & 7;
            frame.Put(x, floor_row,
                      static_cast<uint8_t>(RayPatternCovers(floor_pattern, tx, ty) ? world.floor_colour
                                                                                   : world.floor_background));
            frame.Put(x, ceiling_row,
                      static_cast<uint8_t>(RayPatternCovers(ceiling_pattern, tx, ty) ? world.ceiling_colour
                                                                                     : world.ceiling_background));
            fx += step_x;
            fy += step_y;
        }
    }
    for (int x = 0; x < width; ++x) {
        frame.Put(x, half_height, static_cast<uint8_t>(world.ceiling_colour));
        if (half_height >= 1)
            frame.Put(x, half_height - 1, static_cast<uint8_t>(world.ceiling_colour));
    }

    for (int x = 0; x < width; ++x) {
        const Real camera_x = Real(2) * x / width - 1;
        const Real ray_x = dir_x + plane_x * camera_x, ray_y = dir_y + plane_y * camera_x;
        const RayHit<Real> hit = world.Cast(px, py, ray_x, ray_y);
        depths[x] = static_cast<float>(hit.distance);
        walls[x] = static_cast<uint8_t>(hit.wall);
        const int line_height = RayCellOf(height / hit.distance);
        const int start = std::max(0, half_height - line_height / 2);
        const int end = std::min(height - 1, half_height + line_height / 2 - 1);
        if (start > end)
            continue;
        Real w = hit.side == 0 ? py + hit.distance * ray_y : px + hit.distance * ray_x;
        w -= std::floor(w);
        const int tex_x = RayCellOf(w * 16) & 7;
        const RayWallType& type = world.wall_types[std::clamp(hit.wall, 0, kRayWallTypes - 1)];
        uint8_t fg = type.colour, bg = type.background;
        if (hit.side == 1) {
            fg = RayShade(fg);
            bg = RayShade(bg);
        }
        const int pattern = std::min<int>(type.pattern, kFillPatternCount - 1);
        const int span = end - start + 1;
        for (int y = start; y <= end; ++y)
            frame.Put(x, y, RayPatternCovers(pattern, tex_x, ((y - start) * 16 / span) & 7) ? fg : bg);
    }

    // Sprites, farthest first; equal distances keep slot order.
    struct Placed {
        int slot;
        Real key;
    };
    std::array<Placed, kRaySprites> order;
    int count = 0;
    for (int i = 0; i < kRaySprites; ++i) {
        const RaySprite& s = world.sprites[i];
        if (!s.active)
            continue;
        const Real key = (s.x - px) * (s.x - px) + (s.y - py) * (s.y - py);
        int j = count++;
        for (; j > 0 && order[j - 1].key < key; --j)
            order[j] = order[j - 1];
        order[j] = {i, key};
    }
    const Real inverse = 1 / (plane_x * dir_y - dir_x * plane_y);
    for (int i = 0; i < count; ++i) {
        const RaySprite& s = world.sprites[order[i].slot];
        int image_width = 0, image_height = 0;
        if (s.number < 1 || s.number > kRayMaxSpriteNumber || !frame.SpriteSize(s.number, image_width, image_height) ||
            image_width <= 0 || image_height <= 0)
            continue;
        const Real rx = s.x - px, ry = s.y - py;
        const Real tx = inverse * (dir_y * rx - dir_x * ry);
        const Real ty = inverse * (-plane_y * rx + plane_x * ry);
        if (!(ty > Real(0.1)))
            continue;
        const int screen_x = RayCellOf(half_width * (1 + tx / ty));
        int sprite_height = RayCellOf(height / ty);
        if (sprite_height < 1)
            continue;
        sprite_height = std::min(sprite_height, 4 * height);
        const int sprite_width = std::max(1, static_cast<int>(int64_t{sprite_height} * image_width / image_height));
        const int top = half_height - sprite_height / 2, left = screen_x - sprite_width / 2;
        const int last_column = static_cast<int>(std::min<int64_t>(int64_t{left} + sprite_width - 1, width - 1));
        const int last_row = std::min(top + sprite_height - 1, height - 1);
        for (int c = std::max(left, 0); c <= last_column; ++c) {
            if (!(depths[c] > ty))
                continue;
            const int tex_x =
                std::min<int>(image_width - 1, static_cast<int>(int64_t{c - left} * image_width / sprite_width));
            for (int r = std::max(top, 0); r <= last_row; ++r) {
                const int tex_y = std::min(image_height - 1, (r - top) * image_height / sprite_height);
                const int pixel = frame.SpritePixel(s.number, tex_x, tex_y);
                if (pixel >= 0)
                    frame.Put(c, r, static_cast<uint8_t>(pixel));
            }
        }
    }
}

// A top view of the map at (x, y), `size` pixels along its longer side, with a border, the sprites, the camera and
// a two-pixel heading.
template <typename Frame>
void DrawRayMinimap(const RayWorld& world, Frame& frame, int x, int y, int size)
{
    if (!world.HasMap())
        return;
    const int mw = world.map_width, mh = world.map_height;
    const int width = frame.Width(), height = frame.Height();
    int columns, rows;
    if (mw >= mh) {
        columns = size;
        rows = (size * mh + mw - 1) / mw;
    } else {
        rows = size;
        columns = (size * mw + mh - 1) / mh;
    }
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    const auto plot = [&](int px, int py, int colour) {
        if (px >= 0 && py >= 0 && px < width && py < height)
            frame.Put(px, py, static_cast<uint8_t>(colour));
    };
    const auto inside = [&](int px, int py) { return px >= x && py >= y && px < x + columns && py < y + rows; };
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            const int cx = j * mw / columns, cy = i * mh / rows;
            const int value = world.Cell(cx, cy);
            int colour = value == 0 ? 0 : world.wall_types[value].colour;
            if (world.IsDoor(value)) {
                const float offset = world.DoorOffsetAt(cx, cy);
                colour = offset >= 1 ? 0 : offset > 0 ? 14 : colour;
            }
            plot(x + j, y + i, colour);
        }
    }
    for (int j = 0; j < columns; ++j) {
        plot(x + j, y, 2);
        plot(x + j, y + rows - 1, 2);
    }
    for (int i = 0; i < rows; ++i) {
        plot(x, y + i, 2);
        plot(x + columns - 1, y + i, 2);
    }
    for (const RaySprite& s : world.sprites) {
        if (!s.active)
            continue;
        const int sx = x + RayCellOf(s.x * columns / mw), sy = y + RayCellOf(s.y * rows / mh);
        if (inside(sx, sy))
            plot(sx, sy, 9);
    }
    const int cx = x + RayCellOf(columns * world.camera_x / mw), cy = y + RayCellOf(rows * world.camera_y / mh);
    plot(cx, cy, 15);
    const double a = world.camera_angle * 0.017453292;
    for (int m = 1; m <= 2; ++m) {
        const int hx = cx + static_cast<int>(std::cos(a) * m), hy = cy + static_cast<int>(std::sin(a) * m);
        if (inside(hx, hy))
            plot(hx, hy, 15);
    }
}

} // namespace common
