// What the PNG decoder and encoder share: the file's constants, the row filters and the tables of deflate (RFC 1951).
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>

namespace fw::png {

inline constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

constexpr uint32_t ChunkType(const char (&name)[5])
{
    return static_cast<uint32_t>(name[0] << 24 | name[1] << 16 | name[2] << 8 | name[3]);
}

enum class ColourType : uint8_t { Grey = 0, Rgb = 2, Indexed = 3, GreyAlpha = 4, Rgba = 6 };

enum Filter : uint8_t { kNone, kSub, kUp, kAverage, kPaeth, kFilterCount };

// What a filter expects of byte `i` of a row, from the pixel to its left and the row above.
constexpr uint8_t Predict(int filter, const uint8_t* row, const uint8_t* previous_row, int i, int pixel_bytes)
{
    const int left = i >= pixel_bytes ? row[i - pixel_bytes] : 0;
    const int above = previous_row[i];
    switch (filter) {
    case kSub: return static_cast<uint8_t>(left);
    case kUp: return static_cast<uint8_t>(above);
    case kAverage: return static_cast<uint8_t>((left + above) / 2);
    case kPaeth: {
        const int corner = i >= pixel_bytes ? previous_row[i - pixel_bytes] : 0;
        const auto miss = [estimate = left + above - corner](int value) { return std::abs(estimate - value); };
        if (miss(left) <= miss(above) && miss(left) <= miss(corner))
            return static_cast<uint8_t>(left);
        return static_cast<uint8_t>(miss(above) <= miss(corner) ? above : corner);
    }
    default: return 0;
    }
}

inline constexpr int kEndOfBlock = 256;
inline constexpr int kFirstLengthSymbol = 257;
inline constexpr int kShortestMatch = 3;
inline constexpr int kLongestMatch = 258;

// A length or a distance is a symbol, which stands for a base, and some bits to add to that.
struct CodedRange {
    int base;
    int extra_bits;
};

template <size_t kCount>
constexpr std::array<CodedRange, kCount> MakeRanges(int first, int symbols_per_bit)
{
    std::array<CodedRange, kCount> ranges{};
    for (int symbol = 0; symbol < static_cast<int>(kCount); ++symbol) {
        ranges[symbol] = {first, symbol < symbols_per_bit ? 0 : symbol / symbols_per_bit - 1};
        first += 1 << ranges[symbol].extra_bits;
    }
    return ranges;
}

inline constexpr auto kDistances = MakeRanges<30>(1, 2);
inline constexpr auto kLengths = [] {
    auto ranges = MakeRanges<29>(kShortestMatch, 4);
    ranges.back() = {kLongestMatch, 0};
    return ranges;
}();
static_assert(kDistances.back().base == 24577 && kLengths[27].base == 227);

// The fixed code of the literals and lengths.
struct FixedCode {
    int code;
    int length;
};

constexpr FixedCode FixedCodeOf(int symbol)
{
    if (symbol < 144)
        return {0x30 + symbol, 8};
    if (symbol < 256)
        return {0x190 + symbol - 144, 9};
    if (symbol < 280)
        return {symbol - 256, 7};
    return {0xC0 + symbol - 280, 8};
}

inline constexpr int kFixedDistanceBits = 5;

} // namespace fw::png
