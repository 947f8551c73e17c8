// Places, sizes and colours. Lengths are 96-dpi units; the toolkit scales them to the screen.
#pragma once

#include <cstdint>

namespace ui {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    constexpr int Right() const { return x + width; }
    constexpr int Bottom() const { return y + height; }
    constexpr Point Centre() const { return {x + width / 2, y + height / 2}; }
    constexpr bool Contains(Point p) const { return p.x >= x && p.x < Right() && p.y >= y && p.y < Bottom(); }
    bool operator==(const Rect&) const = default;
};

struct Colour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;

    // 0xRRGGBB, as BASIC writes colours.
    static constexpr Colour FromRgb(uint32_t rgb) { return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)}; }
    constexpr int Rgb() const { return red << 16 | green << 8 | blue; }

    // Red in the low byte, as the settings file and the code editor hold colours.
    static constexpr Colour FromBgr(uint32_t bgr) { return {uint8_t(bgr), uint8_t(bgr >> 8), uint8_t(bgr >> 16)}; }
    constexpr int Bgr() const { return blue << 16 | green << 8 | red; }

    bool operator==(const Colour&) const = default;
};

inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kWhite{255, 255, 255};
inline constexpr Colour kTransparent{0, 0, 0, 0};

} // namespace ui
