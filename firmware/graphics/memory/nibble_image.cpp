/*
 * Copies and fills runs of packed 4-bit pixels. blit121 clips a rectangle to both surfaces and
 * hands each remaining row to CopyNibbles, which moves whole bytes when it can and otherwise goes
 * pixel by pixel. The order of rows and of pixels is chosen so that a copy within one surface
 * reads its pixels before they are overwritten.
 */
#include "firmware/graphics/memory/nibble_image.h"

#include <cstring>

namespace fw {
namespace {

// For runs that start on the same half of a byte: only their ends need more than a move of bytes.
void CopyAlignedNibbles(const uint8_t* source, size_t from, uint8_t* destination, size_t to, size_t count)
{
    // Both ends are read before the move, which may overwrite them if the runs overlap. With from
    // 1, to 3 and count 4, one whole byte moves and the two end pixels are set singly.
    const uint8_t first = GetNibble(source, from);
    const uint8_t last = GetNibble(source, from + count - 1);
    const size_t skipped = from % 2;
    std::memmove(destination + (to + skipped) / 2, source + (from + skipped) / 2, (count - skipped) / 2);
    SetNibble(destination, to, first);
    SetNibble(destination, to + count - 1, last);
}

} // namespace

void CopyNibbles(const uint8_t* source, size_t source_index, uint8_t* destination, size_t destination_index,
                 size_t count, int transparent)
{
    if (count == 0)
        return;
    if (transparent == kOpaque && source_index % 2 == destination_index % 2) {
        CopyAlignedNibbles(source, source_index, destination, destination_index, count);
        return;
    }
    // Within one row a shift to the right must start at the far end, or it would read pixels it
    // has just written.
    const bool backwards = source == destination && destination_index > source_index;
    for (size_t done = 0; done < count; ++done) {
        const size_t i = backwards ? count - 1 - done : done;
        const uint8_t value = GetNibble(source, source_index + i);
        if (value != transparent)
            SetNibble(destination, destination_index + i, value);
    }
}

void FillNibbles(uint8_t* pixels, size_t index, size_t count, uint8_t value)
{
    if (count == 0)
        return;
    const size_t skipped = index % 2;
    // Multiplying by 0x11 puts the value in both halves, 0xA giving 0xAA, so it must not exceed
    // 15.
    std::memset(pixels + (index + skipped) / 2, value * 0x11, (count - skipped) / 2);
    SetNibble(pixels, index, value);
    SetNibble(pixels, index + count - 1, value);
}

void blit121(const NibbleImage& source, const Rect& area, const NibbleImage& destination, int x, int y, int transparent)
{
    const Rect readable = area.ClippedTo(source.Area());
    const int64_t dx = int64_t{x} - area.left;
    const int64_t dy = int64_t{y} - area.top;
    // The distances are 64-bit so that extreme coordinates cannot overflow; past this test they
    // fit an int again.
    if (readable.IsEmpty() || dx <= -source.width || dx >= destination.width || dy <= -source.height ||
        dy >= destination.height)
        return;
    const Rect target = readable.MovedBy(static_cast<int>(dx), static_cast<int>(dy)).ClippedTo(destination.Area());
    if (target.IsEmpty())
        return;
    // From the bottom when moving down, so that a copy within one surface never overwrites a row it has yet to read.
    for (int done = 0; done < target.Height(); ++done) {
        const int row = dy > 0 ? target.bottom - done : target.top + done;
        CopyNibbles(source.Row(static_cast<int>(row - dy)), target.left - dx, destination.Row(row), target.left,
                    target.Width(), transparent);
    }
}

} // namespace fw
