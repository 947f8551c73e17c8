/*
 * Implements the clipping and copying that pictures rest on. Fill, Copy and Draw first cut their
 * area down with Area::Within, and then move whole rows without further checks.
 */
#include "host/devices/models/display/picture.h"

#include <cmath>

namespace host {

int64_t ToCoordinate(double x)
{
    constexpr auto kLimit = static_cast<double>(kCoordinateLimit);
    // NaN is tested first because clamp would let it through; infinities end at the limits.
    return std::isnan(x) ? 0 : std::llround(std::clamp(x, -kLimit, kLimit));
}

Area Area::Between(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    // Both corners count, so 5 and 3 give x = 3 and a width of 3.
    return {std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1};
}

Area Area::Within(const Area& limits) const
{
    const int64_t left = std::max(x, limits.x);
    const int64_t top = std::max(y, limits.y);
    const int64_t right = std::min(Right(), limits.Right());
    const int64_t bottom = std::min(Bottom(), limits.Bottom());
    // Areas that only touch give an all-zero area, so the callers' loops do nothing.
    return right > left && bottom > top ? Area{left, top, right - left, bottom - top} : Area{};
}

Picture::Picture(int width, int height, Pixel colour)
    : Picture(width, height, std::vector<Pixel>(static_cast<size_t>(width) * height, colour))
{
}

Picture::Picture(int width, int height, std::vector<Pixel> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels))
{
}

void Picture::Fill(const Area& area, Pixel colour)
{
    const Area shown = area.Within(Bounds());
    for (int64_t y = shown.y; y < shown.Bottom(); ++y)
        std::fill_n(&pixels_[y * width_ + shown.x], shown.width, colour);
}

Picture Picture::Copy(const Area& area) const
{
    const Area held = area.Within(Bounds());
    Picture copy(held.width, held.height);
    // Shifting the source back puts its column held.x at column 0 of the copy.
    copy.Draw(*this, -held.x, -held.y);
    return copy;
}

void Picture::Draw(const Picture& source, int64_t x, int64_t y)
{
    const Area shown = Area{x, y, source.width_, source.height_}.Within(Bounds());
    for (int64_t row = shown.y; row < shown.Bottom(); ++row)
        std::copy_n(&source.pixels_[(row - y) * source.width_ + shown.x - x], shown.width,
                    &pixels_[row * width_ + shown.x]);
}

} // namespace host
