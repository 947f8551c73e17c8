// The PNG writer. It favours speed and constant memory: one deflate block with the fixed codes, and one candidate for
// each match.
#include "common/codec/crc.h"
#include "firmware/graphics/colours.h"
#include "firmware/graphics/pictures/encoders.h"
#include "firmware/graphics/pictures/png_format.h"
#include "firmware/graphics/scratch.h"
#include "firmware/interpreter/errors.h"
#include "firmware/storage/files/file_table.h"

#include <utility>

namespace fw {
namespace {

constexpr uint32_t kHistorySize = 16384; // a whole row must fit
constexpr int kHashBits = 12;
constexpr size_t kChunkDataSize = 4096;
constexpr common::CrcModel kChunkCrc = {32, 0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, true, true};

std::array<uint8_t, 4> BigEndian(uint32_t value)
{
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value)};
}

void Put(int fnbr, std::span<const uint8_t> bytes)
{
    FilePutData(bytes.data(), fnbr, static_cast<uint32_t>(bytes.size()));
}

void PngChunk(int fnbr, uint32_t type, std::span<const uint8_t> data)
{
    // The checksum covers the type and the data but not the length.
    common::Crc crc(kChunkCrc);
    crc.Add(BigEndian(type));
    crc.Add(data);
    Put(fnbr, BigEndian(static_cast<uint32_t>(data.size())));
    Put(fnbr, BigEndian(type));
    Put(fnbr, data);
    Put(fnbr, BigEndian(crc.Value()));
}

// A zlib stream that leaves as IDAT chunks.
class Deflater {
public:
    explicit Deflater(int fnbr) : fnbr_(fnbr)
    {
        PngBits(0x0178, 16); // deflate with a 32 KB window
        // Read from the low end: a 1 for the last block, then the two-bit block type 1.
        PngBits(0b011, 3);   // the last block, with the fixed codes
    }

    // Compress must run before more than kHistorySize bytes are waiting, or uncoded ones are
    // overwritten. The checksum is of the uncompressed bytes: a first byte of 97 makes both sums
    // 98.
    void Add(uint8_t byte)
    {
        constexpr uint32_t kAdlerModulus = 65521;
        history_[end_++ % kHistorySize] = byte;
        adler_sum_ = (adler_sum_ + byte) % kAdlerModulus;
        adler_sum_of_sums_ = (adler_sum_of_sums_ + adler_sum_) % kAdlerModulus;
    }

    // Codes what has been added.
    void Compress()
    {
        // Leaves nothing uncoded, so a match cannot reach into bytes added later. Only positions
        // where a search starts enter last_seen_; those that a match skips do not.
        while (position_ < end_) {
            const Match match = FindMatch();
            if (match.length < png::kShortestMatch) {
                PutSymbol(At(position_++));
            } else {
                PutMatch(match);
                position_ += match.length;
            }
        }
    }

    void Finish()
    {
        PutSymbol(png::kEndOfBlock);
        // Fills the last byte with zeros, as the checksum starts on a byte boundary: with 3 bits
        // pending, -3 & 7 adds 5; with none pending it adds nothing.
        PngBits(0, -bit_count_ & 7);
        for (const uint8_t byte : BigEndian(adler_sum_of_sums_ << 16 | adler_sum_))
            PngBits(byte, 8);
        if (chunk_fill_ > 0)
            FlushChunk();
    }

private:
    struct Match {
        int length;
        int distance;
    };

    uint8_t At(uint32_t position) const { return history_[position % kHistorySize]; }

    // Looks up the last position entered under the same hash of three bytes, and puts the current
    // one in its place. A result shorter than kShortestMatch, including 0 for none, makes Compress
    // put out a literal.
    Match FindMatch()
    {
        const int longest = static_cast<int>(std::min<uint32_t>(png::kLongestMatch, end_ - position_));
        if (longest < png::kShortestMatch)
            return {};
        const uint32_t key = At(position_) | At(position_ + 1) << 8 | At(position_ + 2) << 16;
        const uint32_t entry = std::exchange(last_seen_[key * 0x9E3779B1u >> (32 - kHashBits)], position_ + 1);
        const uint32_t candidate = entry - 1;
        // The ring holds just the last kHistorySize bytes before end_: with end_ at 20000,
        // candidate 3616 is the oldest that can be used.
        if (entry == 0 || end_ - candidate > kHistorySize)
            return {};
        int length = 0;
        // Different bytes may share a hash, so the comparison starts at the first one. It may run
        // past position_ into the bytes being coded, which a decoder can follow: a run of equal
        // bytes becomes a match at distance 1.
        while (length < longest && At(candidate + length) == At(position_ + length))
            ++length;
        return {length, static_cast<int>(position_ - candidate)};
    }

    static int SymbolFor(std::span<const png::CodedRange> ranges, int value)
    {
        // Finds the last range whose base is not above the value. Length 12 lies between the bases
        // 11 and 13, so it gets index 8, and PutMatch puts 1 into its extra bit.
        return static_cast<int>(std::ranges::upper_bound(ranges, value, {}, &png::CodedRange::base) - ranges.begin()) -
               1;
    }

    void PutMatch(Match match)
    {
        const int length_symbol = SymbolFor(png::kLengths, match.length);
        PutSymbol(png::kFirstLengthSymbol + length_symbol);
        PngBits(match.length - png::kLengths[length_symbol].base, png::kLengths[length_symbol].extra_bits);
        const int distance_symbol = SymbolFor(png::kDistances, match.distance);
        // With the fixed codes, a distance symbol is its own 5-bit code.
        PngCode({distance_symbol, png::kFixedDistanceBits});
        PngBits(match.distance - png::kDistances[distance_symbol].base, png::kDistances[distance_symbol].extra_bits);
    }

    void PutSymbol(int symbol) { PngCode(png::FixedCodeOf(symbol)); }

    // Unlike all other numbers, a code goes out most significant bit first.
    void PngCode(png::FixedCode code)
    {
        for (int bit = code.length - 1; bit >= 0; --bit)
            PngBits(code.code >> bit & 1, 1);
    }

    // At most 7 bits wait between calls, so 16 more fit into bits_. The value must have no bits
    // beyond count, as they would mix with the next number.
    void PngBits(uint32_t value, int count)
    {
        bits_ |= value << bit_count_;
        for (bit_count_ += count; bit_count_ >= 8; bit_count_ -= 8, bits_ >>= 8) {
            chunk_[chunk_fill_++] = static_cast<uint8_t>(bits_);
            if (chunk_fill_ == chunk_.size())
                FlushChunk();
        }
    }

    void FlushChunk() { PngChunk(fnbr_, png::ChunkType("IDAT"), chunk_.first(std::exchange(chunk_fill_, 0))); }

    int fnbr_;
    std::span<uint8_t> history_ = TakeScratch<uint8_t>(kHistorySize);
    // Zero thus means an empty slot, so the table must start out cleared.
    std::span<uint32_t> last_seen_ = TakeScratch<uint32_t>(1 << kHashBits); // by hash: a position plus 1
    std::span<uint8_t> chunk_ = TakeScratch<uint8_t>(kChunkDataSize);
    size_t chunk_fill_ = 0;
    uint32_t position_ = 0; // of the next byte to code
    uint32_t end_ = 0;
    uint32_t bits_ = 0;
    int bit_count_ = 0;
    uint32_t adler_sum_ = 1;
    uint32_t adler_sum_of_sums_ = 0;
};

void PngBegin(int fnbr, const Rect& area)
{
    // The filter byte needs a place in the history too, hence >=: 5461 pixels make 16383 bytes and
    // just fit.
    if (static_cast<uint32_t>(area.Width()) * kBytesPerPixel >= kHistorySize)
        error("Too wide");
    // The last three bytes stay 0: the compression method, the filter method and no interlacing.
    std::array<uint8_t, 13> header{};
    std::ranges::copy(BigEndian(area.Width()), &header[0]);
    std::ranges::copy(BigEndian(area.Height()), &header[4]);
    header[8] = 8; // bits a sample
    header[9] = static_cast<uint8_t>(png::ColourType::Rgb);
    Put(fnbr, png::kSignature);
    PngChunk(fnbr, png::ChunkType("IHDR"), header);
}

// With the filter that leaves the smallest differences, which usually compress best.
void PngRow(Deflater& data, std::span<const uint8_t> row, const uint8_t* previous_row)
{
    const auto filtered = [&](int filter, int i) {
        return static_cast<uint8_t>(row[i] - png::Predict(filter, row.data(), previous_row, i, kBytesPerPixel));
    };
    std::array<int, png::kFilterCount> costs{};
    for (int filter = 0; filter < png::kFilterCount; ++filter) {
        // Taken as a signed byte, a difference of 255 is -1 and costs 1. On a tie the lower filter
        // number wins.
        for (int i = 0; i < std::ssize(row); ++i)
            costs[filter] += std::abs(static_cast<int8_t>(filtered(filter, i)));
    }
    const auto best = static_cast<uint8_t>(std::ranges::min_element(costs) - costs.begin());
    data.Add(best);
    for (int i = 0; i < std::ssize(row); ++i)
        data.Add(filtered(best, i));
    data.Compress();
}

} // namespace

void WritePng(int fnbr, const Rect& area, RowSource source)
{
    PngBegin(fnbr, area);
    std::span<uint8_t> row = TakeScratch<uint8_t>(area.Width() * kBytesPerPixel);
    std::span<uint8_t> previous_row = TakeScratch<uint8_t>(row.size());
    Deflater data(fnbr);
    for (int y = area.top; y <= area.bottom; ++y) {
        source(area.Row(y), row.data());
        for (size_t i = 0; i < row.size(); i += kBytesPerPixel)
            std::swap(row[i], row[i + 2]); // the file has red first
        PngRow(data, row, previous_row.data());
        // The next row is predicted from this one, unfiltered and with red already first, just as
        // a decoder will have it.
        std::swap(row, previous_row);
    }
    data.Finish();
    PngChunk(fnbr, png::ChunkType("IEND"), {});
}

} // namespace fw
