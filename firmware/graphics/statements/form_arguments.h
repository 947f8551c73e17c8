// The arguments of the forms of SPRITE, BLIT and TILEMAP, where any wrong count is "Invalid syntax".
#pragma once

#include "firmware/graphics/memory/nibble_image.h"
#include "firmware/interpreter/arguments.h"

namespace fw {

// Sprites and BLIT buffers are both numbered from 1 to this.
inline constexpr int kHighestBufferNumber = 64;

// [#]n
int GetBufferNumber(Text argument, int lowest = 1);

class FormArguments : public Arguments {
public:
    FormArguments(Text text, int minimum, int maximum);
    FormArguments(Text text, int count) : FormArguments(text, count, count) {}

    int Ranged(int n, int low, int high) const { return static_cast<int>(Int(n, low, high)); }
    int Ranged(int n, int low, int high, int absent) const { return static_cast<int>(Int(n, low, high, absent)); }

    // Any integer, drawn in so far that sums of a few cannot overflow. That is still far beyond every surface.
    int Coordinate(int n) const;
    Point PointAt(int n) const { return {Coordinate(n), Coordinate(n + 1)}; }

    // x, y, width, height; empty unless both sizes are positive.
    Rect AreaAt(int n) const;

    // The 4-bit value that is not drawn, or kOpaque.
    int Transparent(int n) const { return Ranged(n, kOpaque, 15, kOpaque); }

    // F, L or N, and in the video editions T or 2. Null for a buffer that does not exist, and for a panel's N.
    uint8_t* Surface(int n) const;

    // The same where a panel will not do.
    uint8_t* MemorySurface(int n) const;
};

} // namespace fw
