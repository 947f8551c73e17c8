// The boards' narrow colour codes, for both engines. Full colours are 0xRRGGBB.
#pragma once

#include <array>
#include <cstdint>

namespace common {

constexpr uint8_t PackRgb121(int64_t colour)
{
    return (colour >> 20 & 8) | (colour >> 13 & 6) | (colour >> 7 & 1);
}

constexpr uint8_t PackRgb332(int64_t colour)
{
    return (colour >> 16 & 0xE0) | (colour >> 11 & 0x1C) | (colour >> 6 & 3);
}

using Palette = std::array<int, 16>;

// The colour of each RGB121 code.
inline constexpr Palette kRgb121Palette = {0x000000, 0x0000FF, 0x004000, 0x0040FF, 0x008000, 0x0080FF,
                                           0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFF4000, 0xFF40FF,
                                           0xFF8000, 0xFF80FF, 0xFFFF00, 0xFFFFFF};

// The same colours in the order of older boards, with the eight bright ones first.
inline constexpr Palette kLegacyPalette = {0x000000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF,
                                           0xFFFF00, 0xFFFFFF, 0x004000, 0x0040FF, 0x008000, 0x0080FF,
                                           0xFF4000, 0xFF40FF, 0xFF8000, 0xFF80FF};

} // namespace common
