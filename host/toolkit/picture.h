// Pictures in memory, and their files.
#pragma once

#include "host/toolkit/geometry.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Pixels that somebody else owns: 0xRRGGBB row by row from the top. The high byte is ignored.
struct PixelView {
    std::span<const uint32_t> pixels;
    Size size;
};

struct Picture {
    std::vector<uint32_t> pixels; // 0xAARRGGBB
    Size size;

    operator PixelView() const { return {pixels, size}; }
};

// BMP, PNG, JPEG and GIF, told apart by their contents.
std::optional<Picture> DecodePicture(std::string_view bytes);

// `format` is "BMP", "PNG" or "JPG"; a quality of 0 to 100 is for JPG, and -1 is the encoder's own choice.
// Empty on failure.
std::string EncodePicture(PixelView picture, const char* format, int quality = -1);

Picture ScalePicture(PixelView picture, Size size);

} // namespace ui
