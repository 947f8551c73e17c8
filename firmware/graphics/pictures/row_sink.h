// How the decoders hand over a picture: one row at a time, so that no picture need fit into memory.
#pragma once

#include <cstdint>
#include <span>

namespace fw {

struct PictureSize {
    int width;
    int height;
};

// Each pixel is 0xAARRGGBB; only PNG has an alpha. The receiver may change them, and they last only for the call.
using PictureRow = std::span<uint32_t>;

constexpr int AlphaOf(uint32_t pixel)
{
    return static_cast<int>(pixel >> 24);
}

constexpr int ColourOf(uint32_t pixel)
{
    return static_cast<int>(pixel & 0xFFFFFF);
}

// Palette indexes of 1, 2, 4 or 8 bits, as both BMP and PNG pack them: the first in the top of its byte.
constexpr int PackedIndex(const uint8_t* bytes, int position, int bits)
{
    const int bit = position * bits;
    return bytes[bit / 8] >> (8 - bits - bit % 8) & ((1 << bits) - 1);
}

// Refers to a `bool(int row_number, PictureRow)`, which returns false when it wants no more rows.
class RowSink {
public:
    template <typename Receiver>
    RowSink(const Receiver& receiver)
        : receiver_(&receiver), call_([](const void* closure, int y, PictureRow row) {
              return (*static_cast<const Receiver*>(closure))(y, row);
          })
    {
    }

    bool operator()(int row_number, PictureRow row) const { return call_(receiver_, row_number, row); }

private:
    const void* receiver_;
    bool (*call_)(const void*, int, PictureRow);
};

} // namespace fw
