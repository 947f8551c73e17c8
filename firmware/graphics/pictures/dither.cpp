/*
 * Rounds each colour byte to a level its target can show and hands the error to pixels not yet
 * visited. The errors wait in a few rows, which DitherRow shifts up by one after each line. It
 * must therefore get the lines in order.
 */
#include "firmware/graphics/pictures/dither.h"

#include "firmware/graphics/colours.h"
#include "firmware/graphics/scratch.h"

namespace fw {
namespace {

constexpr int kTargetBits = 3;
constexpr int kAtkinsonBit = 4;

// The highest level of blue, green and red in each target.
constexpr int kHighestLevels[][kBytesPerPixel] = {{1, 3, 1}, {3, 3, 3}, {3, 7, 7}};

struct Share {
    int dx;
    int dy;
    int sixteenths;
};

constexpr Share kFloydSteinberg[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
// These add up to 12, so a quarter of the error is dropped.
constexpr Share kAtkinson[] = {{1, 0, 2}, {2, 0, 2}, {-1, 1, 2}, {0, 1, 2}, {1, 1, 2}, {0, 2, 2}};

int NearestLevel(int value, int highest_level)
{
    // To a level, then back to the range 0 to 255: 100 with a highest level of 3 gives level 1, so
    // 85.
    return (value * highest_level + 127) / 255 * 255 / highest_level;
}

} // namespace

int GetDitherMode(const Arguments& args, int n)
{
    const auto mode = static_cast<int>(args.Int(n, kNoDither, 7, kNoDither));
    // kNoDither has both low bits set as well, so it must be ruled out first; 3 and 7 are refused.
    if (mode != kNoDither && (mode & kTargetBits) >= std::ssize(kHighestLevels))
        error("RGB565 dithering not yet supported");
    return mode;
}

Ditherer::Ditherer(int mode, int width, int reach) : mode_(mode), width_(width), reach_(mode & kAtkinsonBit ? reach : 1)
{
    for (int row = 0; mode != kNoDither && row <= reach_; ++row)
        errors_[row] = TakeScratch<int16_t>(width * kBytesPerPixel);
}

void Ditherer::DitherRow(uint8_t* pixels)
{
    if (mode_ == kNoDither)
        return;
    const auto shares = mode_ & kAtkinsonBit ? std::span<const Share>(kAtkinson) : kFloydSteinberg;
    for (int i = 0; i < width_ * kBytesPerPixel; ++i) {
        const int wanted = std::clamp(pixels[i] + errors_[0][i], 0, 255);
        pixels[i] = static_cast<uint8_t>(NearestLevel(wanted, kHighestLevels[mode_ & kTargetBits][i % kBytesPerPixel]));
        for (const Share& share : shares) {
            // Left of the row the index wraps to a huge number, and a row outside the reach has
            // size 0, so one comparison drops both.
            const auto neighbour = static_cast<size_t>(i + share.dx * kBytesPerPixel);
            if (neighbour < errors_[share.dy].size())
                errors_[share.dy][neighbour] += (wanted - pixels[i]) * share.sixteenths / 16;
        }
    }
    // The spent row comes back empty as the furthest one.
    std::ranges::fill(errors_[0], 0);
    std::rotate(errors_.begin(), errors_.begin() + 1, errors_.begin() + reach_ + 1);
}

} // namespace fw
