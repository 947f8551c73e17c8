// Colours: 0xRRGGBB in BASIC and in every drawing routine, the narrower forms that displays store, and the colour maps.
#pragma once

#include "common/graphics/palette.h"
#include "firmware/interpreter/frontend.h"

#include <cstdint>

namespace fw {

inline constexpr int kBlack = 0x000000;
inline constexpr int kWhite = 0xFFFFFF;
inline constexpr int kNoColour = -1; // as a background or a fill: leave what is there

constexpr int rgb(int red, int green, int blue)
{
    return (red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF);
}

constexpr uint8_t RedOf(int colour)
{
    return static_cast<uint8_t>(colour >> 16);
}
constexpr uint8_t GreenOf(int colour)
{
    return static_cast<uint8_t>(colour >> 8);
}
constexpr uint8_t BlueOf(int colour)
{
    return static_cast<uint8_t>(colour);
}

constexpr uint8_t RGB121(int colour)
{
    return common::PackRgb121(colour);
}

constexpr uint8_t RGB332(int colour)
{
    return common::PackRgb332(colour);
}

// The low bits of each channel are 0.
constexpr int UnpackRGB332(uint8_t value)
{
    return rgb(value & 0xE0, value << 3 & 0xE0, value << 6);
}

constexpr uint16_t RGB555(int colour)
{
    return (colour >> 9 & 0x7C00) | (colour >> 6 & 0x3E0) | (colour >> 3 & 0x1F);
}

constexpr int RGB555toRGB888(uint16_t value)
{
    const auto widen = [](int field) { return (field & 31) << 3 | (field & 31) >> 2; };
    return rgb(widen(value >> 10), widen(value >> 5), widen(value));
}

constexpr uint16_t PackRGB565(int colour)
{
    return (colour >> 8 & 0xF800) | (colour >> 5 & 0x7E0) | (colour >> 3 & 0x1F);
}

// The low bits of each channel are 0, as a panel reads them back.
constexpr int UnpackRGB565(uint16_t value)
{
    return rgb(value >> 8 & 0xF8, value >> 3 & 0xFC, value << 3);
}

// Whether a picture's pixel is lit on a monochrome display: some channel reaches a quarter.
constexpr bool IsBright(int colour)
{
    return (colour & 0xC0C0C0) != 0;
}

// Rows of pixels pass between drivers, decoders and BLIT buffers as blue, green and red bytes.
inline constexpr int kBytesPerPixel = 3;

constexpr int LoadPixel(const uint8_t* pixels, int index = 0)
{
    pixels += index * kBytesPerPixel;
    return rgb(pixels[2], pixels[1], pixels[0]);
}

constexpr void StorePixel(uint8_t* pixels, int index, int colour)
{
    pixels += index * kBytesPerPixel;
    pixels[0] = BlueOf(colour);
    pixels[1] = GreenOf(colour);
    pixels[2] = RedOf(colour);
}

using common::Palette;

// The colour of each 4-bit value.
inline constexpr Palette RGB121map = common::kRgb121Palette;

// The colour numbers of OPTION LEGACY ON and of sprite files.
inline constexpr Palette LDS1map = common::kLegacyPalette;
// Whether OPTION LEGACY ON makes colour arguments indexes into it: LDS1, in interpreter/frontend.h.

// Evaluates a colour argument, in the legacy form while that is on.
int getColour(const uint8_t* argument, bool allow_none = false);

// The video editions' MAP: entries are set one by one in `RemapRGB` and take effect together in `MapRGB`.
extern Palette RemapRGB;
extern Palette MapRGB;
extern bool MapRGBValid;

void SetMapRGB(int index, int colour); // ignores an index outside 0 to 15
void CommitMapRGB();
void ResetMapRGB(const Palette& colours);

} // namespace fw
