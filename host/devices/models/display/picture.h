// A plain buffer of 0xRRGGBB pixels. Everything that changes one is clipped to it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace host {

using Pixel = uint32_t;
inline constexpr Pixel kBlackPixel = 0x000000;
inline constexpr Pixel kWhitePixel = 0xFFFFFF;

// Coordinates and sizes stay within this, so that a few of them can be added without overflow.
inline constexpr int64_t kCoordinateLimit = int64_t{1} << 60;

// The nearest coordinate; 0 for what is not a number.
int64_t ToCoordinate(double x);

struct Area {
    int64_t x = 0;
    int64_t y = 0;
    int64_t width = 0;
    int64_t height = 0;

    // Both corners belong to it, and may come in any order.
    static Area Between(int64_t x1, int64_t y1, int64_t x2, int64_t y2);

    int64_t Right() const { return x + width; } // just outside
    int64_t Bottom() const { return y + height; }
    bool IsEmpty() const { return width < 1 || height < 1; }
    bool Overlaps(const Area& other) const { return !Within(other).IsEmpty(); }
    Area Within(const Area& limits) const;

    bool operator==(const Area&) const = default;
};

struct Mirror {
    bool left_right = false;
    bool top_bottom = false;

    // As the options of SPRITE and BLIT give it.
    static Mirror FromBits(int64_t bits) { return {(bits & 1) != 0, (bits & 2) != 0}; }
};

class Picture {
public:
    Picture() = default;
    Picture(int width, int height, Pixel colour = kBlackPixel);
    Picture(int width, int height, std::vector<Pixel> pixels);

    bool Exists() const { return !pixels_.empty(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    Area Bounds() const { return {0, 0, width_, height_}; }
    bool Holds(int64_t x, int64_t y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }
    bool Holds(const Area& area) const { return !area.IsEmpty() && area.Within(Bounds()) == area; }

    std::span<Pixel> Pixels() { return pixels_; }
    std::span<const Pixel> Pixels() const { return pixels_; }

    // Black outside.
    Pixel At(int64_t x, int64_t y) const { return Holds(x, y) ? pixels_[y * width_ + x] : kBlackPixel; }

    void Plot(int64_t x, int64_t y, Pixel colour)
    {
        if (Holds(x, y))
            pixels_[y * width_ + x] = colour;
    }

    void Fill(const Area& area, Pixel colour);

    // The part of the area that lies on the picture.
    Picture Copy(const Area& area) const;

    // `source` must be another picture.
    void Draw(const Picture& source, int64_t x, int64_t y);

    // Places `part` of the source, which must hold it, at (x, y) inside `clip`, calling put(target, colour) for
    // each pixel: that decides what is see-through and how colours are converted.
    template <typename Put>
    void Compose(const Picture& source, const Area& part, int64_t x, int64_t y, Mirror mirror, const Area& clip,
                 Put put)
    {
        const Area shown = Area{x, y, part.width, part.height}.Within(clip).Within(Bounds());
        for (int64_t row = shown.y; row < shown.Bottom(); ++row) {
            const int64_t source_row = part.y + (mirror.top_bottom ? part.height - 1 - (row - y) : row - y);
            const Pixel* from = &source.pixels_[source_row * source.width_ + part.x];
            Pixel* to = &pixels_[row * width_];
            for (int64_t column = shown.x; column < shown.Right(); ++column)
                put(to[column], from[mirror.left_right ? part.width - 1 - (column - x) : column - x]);
        }
    }

    template <typename Put>
    void Compose(const Picture& source, int64_t x, int64_t y, Mirror mirror, Put put)
    {
        Compose(source, source.Bounds(), x, y, mirror, Bounds(), put);
    }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Pixel> pixels_;
};

} // namespace host
