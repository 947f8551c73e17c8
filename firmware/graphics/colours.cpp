/*
 * Reads colour arguments, directly or through the legacy palette, and keeps a pending and an
 * active colour map.
 */
#include "firmware/graphics/colours.h"

#include "firmware/interpreter/evaluator.h"

namespace fw {

bool LDS1;

constinit Palette RemapRGB{};
constinit Palette MapRGB{};
bool MapRGBValid;

int getColour(const uint8_t* argument, bool allow_none)
{
    constexpr int kHighestColourArgument = 0xFFFFFFF; // the bits above the colour are accepted and ignored
    const int lowest = allow_none ? kNoColour : 0;
    if (!LDS1)
        return static_cast<int>(getint(argument, lowest, kHighestColourArgument));
    const auto index = getint(argument, lowest, LDS1map.size() - 1);
    return index < 0 ? kNoColour : LDS1map[index];
}

void SetMapRGB(int index, int colour)
{
    // As unsigned, -1 becomes huge, so one comparison rejects both ends.
    if (static_cast<unsigned>(index) < RemapRGB.size())
        RemapRGB[index] = colour;
}

void CommitMapRGB()
{
    MapRGB = RemapRGB;
    MapRGBValid = true;
}

void ResetMapRGB(const Palette& colours)
{
    // Goes through `RemapRGB` so that later single changes build on these colours.
    RemapRGB = colours;
    CommitMapRGB();
}

} // namespace fw
