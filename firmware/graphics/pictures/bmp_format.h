// The headers and codes of a BMP file. Its numbers are little-endian, as ours are.
#pragma once

#include <cstdint>

namespace fw::bmp {

struct [[gnu::packed]] FileHeader {
    static constexpr uint16_t kSignature = 'B' | 'M' << 8;

    uint16_t signature;
    uint32_t file_size;
    uint32_t reserved;
    uint32_t data_offset;
};

enum class Compression : uint32_t { None, Rle8, Rle4, BitFields };

// The later versions add to this one.
struct InfoHeader {
    uint32_t size;
    int32_t width;
    int32_t height; // negative when the top row comes first
    uint16_t planes;
    uint16_t bits_per_pixel;
    Compression compression;
    uint32_t data_size;
    int32_t pixels_per_metre[2];
    uint32_t colours_used;
    uint32_t colours_important;
};

static_assert(sizeof(FileHeader) == 14 && sizeof(InfoHeader) == 40);

// Run-length data is pairs of a count and a value. After a count of 0 comes one of these, or the length of a stretch of
// plain pixels, which is padded to an even number of bytes.
enum Escape : uint8_t { kEndOfLine, kEndOfBitmap, kDelta, kShortestPlainStretch };

// Plain rows are padded to a multiple of four bytes.
constexpr int RowStride(int width, int bits_per_pixel)
{
    return (width * bits_per_pixel + 31) / 32 * 4;
}

} // namespace fw::bmp
