// 4-bit pictures: RGB121 values, two a byte, the earlier pixel in the low nibble.
//
// Surfaces (memory displays, frame buffers, flash-slot pictures) start each row on a byte. Sprites and the streams of
// `DrawBufferFast` run on from row to row.
#pragma once

#include "firmware/graphics/rect.h"

#include <cstddef>
#include <cstdint>

namespace fw {

// As a transparent value: every pixel is drawn.
inline constexpr int kOpaque = -1;

constexpr size_t NibbleBytes(size_t pixels)
{
    return (pixels + 1) / 2;
}

constexpr uint8_t GetNibble(const uint8_t* pixels, size_t index)
{
    return index % 2 ? pixels[index / 2] >> 4 : pixels[index / 2] & 0xF;
}

constexpr void SetNibble(uint8_t* pixels, size_t index, uint8_t value)
{
    uint8_t& byte = pixels[index / 2];
    byte = index % 2 ? (byte & 0x0F) | value << 4 : (byte & 0xF0) | value;
}

// A surface whose memory lies elsewhere.
struct NibbleImage {
    uint8_t* pixels;
    int width;
    int height;

    size_t Stride() const { return NibbleBytes(width); }
    size_t ByteCount() const { return Stride() * height; }
    Rect Area() const { return {0, 0, width - 1, height - 1}; }
    uint8_t* Row(int y) const { return pixels + y * Stride(); }
    uint8_t Get(int x, int y) const { return GetNibble(Row(y), x); }
    void Set(int x, int y, uint8_t value) const { SetNibble(Row(y), x, value); }
};

// Copies `count` pixels, leaving out those equal to `transparent`. The two runs may overlap.
void CopyNibbles(const uint8_t* source, size_t source_index, uint8_t* destination, size_t destination_index,
                 size_t count, int transparent = kOpaque);

void FillNibbles(uint8_t* pixels, size_t index, size_t count, uint8_t value);

// Copies `area` of one surface to (x, y) of another, or of the same one, as far as it lies on both.
void blit121(const NibbleImage& source, const Rect& area, const NibbleImage& destination, int x, int y,
             int transparent = kOpaque);

} // namespace fw
