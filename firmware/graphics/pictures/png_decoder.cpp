/*
 * Decodes a PNG file row by row, fetching bytes only as the rows need them. The constructor walks
 * the chunks up to the first IDAT and leaves the file just behind that chunk's type; DecodeRows
 * reads on from there, so nothing may move the file in between. Its bytes come from an Inflater,
 * whose BitReader joins the IDAT chunks into one stream of bits. Each row is unfiltered with the
 * help of the one before, turned into pixels and given to the sink.
 */
#include "firmware/graphics/pictures/png_decoder.h"

#include "firmware/graphics/colours.h"
#include "firmware/graphics/scratch.h"
#include "firmware/interpreter/errors.h"

#include <utility>

namespace fw {
namespace {

using png::ChunkType;
using png::ColourType;

constexpr int kLargestWidth = 16384;
constexpr int kCrcSize = 4;
constexpr uint32_t kAncillaryBit = 0x20 << 24; // of a chunk's type: a reader may skip it
constexpr uint32_t kOpaqueAlpha = 0xFF000000;

[[noreturn]] void Damaged()
{
    error("Invalid or damaged PNG file");
}

uint32_t ReadBigEndian(FileReader& file, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        const int byte = file.Get();
        if (byte == FileReader::kEnd)
            Damaged();
        value = value << 8 | byte;
    }
    return value;
}

// The compressed data, which runs on from one IDAT chunk to the next. Bits come least significant first.
class BitReader {
public:
    BitReader(FileReader& file, uint32_t first_length) : file_(file), left_in_chunk_(first_length) {}

    // Takes up to 16 bits, and 0 bits give 0. A byte is fetched only when bits are short, so at
    // most 7 stay held between calls and bits_ never holds more than 23. Taking 3 bits of 0xB5
    // gives 5 and leaves 22 in the other five.
    int Take(int count)
    {
        for (; held_ < count; held_ += 8)
            bits_ |= NextByte() << held_;
        const int value = static_cast<int>(bits_ & ((1u << count) - 1));
        bits_ >>= count;
        held_ -= count;
        return value;
    }

    void SkipToByte() { Take(held_ % 8); }

private:
    uint32_t NextByte()
    {
        // A loop, since an IDAT chunk may be empty. Between chunks lie the old one's checksum and
        // the new one's length and type; another type here means that the data ended too early.
        while (left_in_chunk_ == 0) {
            file_.Skip(kCrcSize);
            left_in_chunk_ = ReadBigEndian(file_, 4);
            if (ReadBigEndian(file_, 4) != ChunkType("IDAT"))
                Damaged();
        }
        --left_in_chunk_;
        return ReadBigEndian(file_, 1);
    }

    FileReader& file_;
    uint32_t left_in_chunk_;
    uint32_t bits_ = 0;
    int held_ = 0;
};

// A canonical Huffman code: the codes of each length are consecutive numbers, in the order of their symbols.
class HuffmanCode {
public:
    static constexpr int kMostSymbols = 288;

    // Sorts the symbols by code length, then by value; a length of 0 means no code. Lengths {2, 1,
    // 3, 3} give symbols_ {1, 0, 2, 3} and the codes 10, 0, 110 and 111.
    void Assign(std::span<const uint8_t> lengths)
    {
        int symbol_count = 0;
        int unused_codes = 1;
        for (int length = 1; length <= kLongestCode; ++length) {
            const int first = symbol_count;
            for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
                if (lengths[symbol] == length)
                    symbols_[symbol_count++] = static_cast<uint16_t>(symbol);
            }
            counts_[length] = symbol_count - first;
            // Each further bit doubles the codes still free. A negative count means more codes
            // than the bits can tell apart; a remainder is accepted, and Decode refuses the codes
            // that no symbol has.
            unused_codes = 2 * unused_codes - counts_[length];
            if (unused_codes < 0)
                Damaged();
        }
    }

    int Decode(BitReader& bits) const
    {
        int rank = 0; // among the codes of this length and longer
        int first = 0;
        for (int length = 1; length <= kLongestCode; ++length) {
            // With the lengths {2, 1, 3, 3}, the bits 1, 1, 0 give rank 1, less one code of length
            // 1; then 1, less one of length 2; then 0, which is below 2 and picks symbols_[2].
            rank = 2 * rank + bits.Take(1);
            if (rank < counts_[length])
                return symbols_[first + rank];
            rank -= counts_[length];
            first += counts_[length];
        }
        Damaged();
    }

private:
    static constexpr int kLongestCode = 15;

    std::array<int, kLongestCode + 1> counts_;
    std::array<uint16_t, kMostSymbols> symbols_;
};

// Unpacks a zlib stream as far as it is asked to.
class Inflater {
public:
    explicit Inflater(const BitReader& bits) : bits_(bits)
    {
        constexpr int kDeflate = 8;
        constexpr int kPresetDictionary = 0x20;
        const int method = bits_.Take(8);
        const int flags = bits_.Take(8);
        // The low four bits name the method, and the top bit must be clear, which limits the
        // window to 32 KB. Both bytes together must divide by 31: 0x7801 is 31 * 991.
        if ((method & 0x8F) != kDeflate || (method << 8 | flags) % 31 != 0 || (flags & kPresetDictionary))
            Damaged();
    }

    uint8_t Next()
    {
        const uint8_t byte = Produce();
        window_[written_++ % kWindowSize] = byte;
        return byte;
    }

private:
    static constexpr size_t kWindowSize = 32768;

    enum class Block { None, Stored, Coded };

    uint8_t Produce()
    {
        while (true) {
            // A match is copied byte by byte, each passing through Next into the window, so it may
            // overlap itself: distance 1 and length 10 repeat the last byte ten times.
            if (pending_ > 0) {
                --pending_;
                return block_ == Block::Stored ? bits_.Take(8) : window_[(written_ - distance_) % kWindowSize];
            }
            if (block_ != Block::Coded) {
                StartBlock();
                continue;
            }
            const int symbol = literals_.Decode(bits_);
            if (symbol < png::kEndOfBlock)
                return static_cast<uint8_t>(symbol);
            if (symbol == png::kEndOfBlock)
                block_ = Block::None;
            else
                StartMatch(symbol - png::kFirstLengthSymbol);
        }
    }

    // Some symbols can be coded but lie past the table, such as 30 and 31 for distances. Length
    // symbol 265 is index 8: base 11 and one extra bit, so 11 or 12.
    int ReadRanged(std::span<const png::CodedRange> ranges, int symbol)
    {
        if (symbol >= std::ssize(ranges))
            Damaged();
        return ranges[symbol].base + bits_.Take(ranges[symbol].extra_bits);
    }

    void StartMatch(int length_symbol)
    {
        pending_ = ReadRanged(png::kLengths, length_symbol);
        distance_ = ReadRanged(png::kDistances, distances_.Decode(bits_));
        // Otherwise the copy would start before the first byte. The table's largest distance is
        // 24577 + 8191 = 32768, exactly the window's size.
        if (distance_ > written_)
            Damaged();
    }

    void StartBlock()
    {
        // The exchange yields the previous block's mark: asking for a block after the last one is
        // an error.
        if (std::exchange(is_last_block_, bits_.Take(1) != 0))
            Damaged();
        block_ = Block::Coded;
        switch (bits_.Take(2)) {
        case 0: return StartStoredBlock();
        case 1: return UseFixedCodes();
        case 2: return ReadCodes();
        default: Damaged();
        }
    }

    void StartStoredBlock()
    {
        block_ = Block::Stored;
        bits_.SkipToByte();
        pending_ = bits_.Take(16);
        // The length is followed by its complement, so 5 comes with 0xFFFA.
        if (pending_ + bits_.Take(16) != 0xFFFF)
            Damaged();
    }

    void UseFixedCodes()
    {
        std::array<uint8_t, HuffmanCode::kMostSymbols> lengths;
        for (int symbol = 0; symbol < std::ssize(lengths); ++symbol)
            lengths[symbol] = static_cast<uint8_t>(png::FixedCodeOf(symbol).length);
        literals_.Assign(lengths);
        lengths.fill(png::kFixedDistanceBits);
        distances_.Assign(std::span(lengths).first(32));
    }

    // The lengths of the two codes are themselves coded, with a third.
    void ReadCodes()
    {
        static constexpr uint8_t kOrder[] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        const int literal_count = png::kFirstLengthSymbol + bits_.Take(5);
        const int distance_count = 1 + bits_.Take(5);
        std::array<uint8_t, std::size(kOrder)> own_lengths{};
        // Between 4 and 19 lengths follow, in the order of kOrder; those left out stay 0.
        for (const uint8_t symbol : std::span(kOrder).first(4 + bits_.Take(4)))
            own_lengths[symbol] = static_cast<uint8_t>(bits_.Take(3));
        HuffmanCode length_code;
        length_code.Assign(own_lengths);

        std::array<uint8_t, HuffmanCode::kMostSymbols + 32> storage;
        const std::span<uint8_t> lengths = std::span(storage).first(literal_count + distance_count);
        // Read as one list, since a repeat may run from the literals into the distances.
        ReadLengths(length_code, lengths);
        if (lengths[png::kEndOfBlock] == 0)
            Damaged();
        literals_.Assign(lengths.first(literal_count));
        distances_.Assign(lengths.last(distance_count));
    }

    void ReadLengths(const HuffmanCode& code, std::span<uint8_t> lengths)
    {
        constexpr int kRepeatPrevious = 16; // the two symbols above it repeat a zero
        // Symbol 16 repeats 3 to 6 times, 17 gives 3 to 10 zeros and 18 gives 11 to 138.
        static constexpr png::CodedRange kRepeats[] = {{3, 2}, {3, 3}, {11, 7}};
        for (size_t done = 0; done < lengths.size();) {
            const int symbol = code.Decode(bits_);
            const size_t count = symbol < kRepeatPrevious ? 1 : ReadRanged(kRepeats, symbol - kRepeatPrevious);
            // Symbol 16 has nothing to repeat at the start, and no run may pass the end of the
            // list.
            if (count > lengths.size() - done || (symbol == kRepeatPrevious && done == 0))
                Damaged();
            const int length = symbol < kRepeatPrevious ? symbol : symbol == kRepeatPrevious ? lengths[done - 1] : 0;
            std::ranges::fill(lengths.subspan(done, count), length);
            done += count;
        }
    }

    BitReader bits_;
    HuffmanCode literals_;
    HuffmanCode distances_;
    Block block_ = Block::None;
    bool is_last_block_ = false;
    int pending_ = 0; // bytes left of a stored block or a match
    uint64_t distance_ = 0;
    uint64_t written_ = 0;
    std::span<uint8_t> window_ = TakeScratch<uint8_t>(kWindowSize);
};

} // namespace

PngDecoder::PngDecoder(FileReader& file) : file_(file)
{
    ReadImageHeader();
    while (true) {
        const uint32_t length = ReadBigEndian(file_, 4);
        const uint32_t type = ReadBigEndian(file_, 4);
        // Worked out before the contents are read, so the Seek below is right however much of the
        // chunk was used.
        const uint64_t next_chunk = file_.position() + length + kCrcSize;
        if (type == ChunkType("IDAT")) {
            first_data_length_ = length;
            return;
        }
        // Transparency for grey or RGB falls through to the last test, where its ancillary bit
        // lets it be skipped. IEND has no such bit, so a file without picture data is refused
        // there.
        if (type == ChunkType("PLTE"))
            ReadPalette(length);
        else if (type == ChunkType("tRNS") && colour_type_ == ColourType::Indexed)
            ReadTransparency(length);
        else if (!(type & kAncillaryBit))
            Damaged();
        file_.Seek(next_chunk);
    }
}

void PngDecoder::ReadImageHeader()
{
    std::array<uint8_t, png::kSignature.size()> signature;
    if (!file_.Read(signature) || signature != png::kSignature)
        Damaged();
    file_.Skip(4);
    if (ReadBigEndian(file_, 4) != ChunkType("IHDR"))
        Damaged();
    const uint32_t width = ReadBigEndian(file_, 4);
    const uint32_t height = ReadBigEndian(file_, 4);
    bit_depth_ = static_cast<int>(ReadBigEndian(file_, 1));
    // Any byte may land here; BitsPerPixel gives 0 for those that are no colour type, and the
    // check below refuses them.
    colour_type_ = static_cast<ColourType>(ReadBigEndian(file_, 1));
    const uint32_t compression_and_filter_methods = ReadBigEndian(file_, 2);
    const bool is_interlaced = ReadBigEndian(file_, 1) != 0;
    ReadBigEndian(file_, kCrcSize);

    const bool is_packed =
        colour_type_ == ColourType::Indexed && (bit_depth_ == 1 || bit_depth_ == 2 || bit_depth_ == 4);
    if (BitsPerPixel() == 0 || (bit_depth_ != 8 && !is_packed))
        error("Invalid format, must be 8-bit RGB, RGBA, grey or indexed PNG");
    if (width < 1 || width > kLargestWidth || height < 1 || height > INT32_MAX || compression_and_filter_methods != 0)
        Damaged();
    if (is_interlaced)
        error("Interlaced PNG not supported");
    size_ = {static_cast<int>(width), static_cast<int>(height)};
}

void PngDecoder::ReadPalette(uint32_t length)
{
    if (length % 3 != 0 || length / 3 > palette_.size())
        Damaged();
    palette_size_ = length / 3;
    for (uint32_t& entry : std::span(palette_).first(palette_size_))
        entry = kOpaqueAlpha | ReadBigEndian(file_, 3);
}

void PngDecoder::ReadTransparency(uint32_t length)
{
    // Entries beyond the chunk's length stay opaque. The palette must come first, as palette_size_
    // is 0 until then. Alpha 0x80 turns 0xFF102030 into 0x80102030.
    for (uint32_t& entry : std::span(palette_).first(std::min(palette_size_, length)))
        entry = ReadBigEndian(file_, 1) << 24 | ColourOf(entry);
}

int PngDecoder::BitsPerPixel() const
{
    static constexpr int kSamples[] = {1, 0, 3, 1, 2, 0, 4}; // by colour type
    const auto type = static_cast<size_t>(colour_type_);
    return type < std::size(kSamples) ? kSamples[type] * bit_depth_ : 0;
}

uint32_t PngDecoder::PixelAt(const uint8_t* row, int x) const
{
    const auto with_alpha = [](int colour, uint32_t alpha) { return alpha << 24 | colour; };
    switch (colour_type_) {
    case ColourType::Grey: return kOpaqueAlpha | row[x] * 0x010101;
    case ColourType::GreyAlpha: return with_alpha(row[2 * x] * 0x010101, row[2 * x + 1]);
    case ColourType::Rgb: return kOpaqueAlpha | rgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
    case ColourType::Rgba: return with_alpha(rgb(row[4 * x], row[4 * x + 1], row[4 * x + 2]), row[4 * x + 3]);
    default: const uint32_t index = PackedIndex(row, x, bit_depth_); return palette_[index < palette_size_ ? index : 0];
    }
}

void PngDecoder::DecodeRows(RowSink sink)
{
    // Rounded up to whole bytes: 10 pixels of 1 bit take 2. The filters look back at least one
    // whole byte, hence the same rounding for a pixel.
    const int row_bytes = (size_.width * BitsPerPixel() + 7) / 8;
    const int pixel_bytes = (BitsPerPixel() + 7) / 8;
    uint8_t* row = TakeScratch<uint8_t>(row_bytes).data();
    // The filters read it for the first row too, when it must hold zeros.
    uint8_t* previous_row = TakeScratch<uint8_t>(row_bytes).data();
    const PictureRow pixels = TakeScratch<uint32_t>(size_.width);
    Inflater data(BitReader(file_, first_data_length_));
    for (int y = 0; y < size_.height; ++y) {
        const int filter = data.Next();
        if (filter >= png::kFilterCount)
            Damaged();
        // Runs in place and from the left, because Predict looks at bytes of this row that must
        // already be restored.
        for (int i = 0; i < row_bytes; ++i)
            row[i] = static_cast<uint8_t>(data.Next() + png::Predict(filter, row, previous_row, i, pixel_bytes));
        for (int x = 0; x < size_.width; ++x)
            pixels[x] = PixelAt(row, x);
        if (!sink(y, pixels))
            return;
        std::swap(row, previous_row);
    }
}

} // namespace fw
