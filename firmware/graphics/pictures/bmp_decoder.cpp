/*
 * Decodes a BMP file into rows of 24-bit colours and hands them one at a time to a sink.
 * Constructing a `BmpDecoder` reads and checks the headers and loads the masks or the palette;
 * `Decode` then produces the rows. Plain lines have a fixed length and are reached by a seek,
 * while run-length lines do not, so a first pass over the codes records where each one begins.
 * Failures end in `error()`, and the code after each check counts on it not returning;
 * `decodeBMPheader` reports a bad file by its result instead.
 */
#include "firmware/graphics/pictures/bmp_decoder.h"

#include "firmware/graphics/colours.h"
#include "firmware/graphics/pictures/bmp_format.h"
#include "firmware/graphics/scratch.h"
#include "firmware/interpreter/errors.h"

#include <array>
#include <bit>

namespace fw {
namespace {

using bmp::Compression;

constexpr int kLargestWidth = 3840;
constexpr int kLargestHeight = 2160;
constexpr uint32_t kVersion4HeaderSize = 108;
constexpr uint32_t kVersion5HeaderSize = 124;

// Copies the file's bytes straight over the record, so its layout must match the file exactly.
// False means that the read failed.
template <typename Record>
bool ReadRecord(FileReader& file, Record& record)
{
    return file.Read({reinterpret_cast<uint8_t*>(&record), sizeof record});
}

PictureSize SizeIn(const bmp::InfoHeader& info)
{
    // A negative height marks a picture stored from the top, so -240 gives 240. `INT32_MIN` has no
    // positive counterpart; it becomes `INT32_MAX`, which `CheckBmpSize` rejects.
    return {info.width, info.height == INT32_MIN ? INT32_MAX : std::abs(info.height)};
}

// One channel of a 16-bit pixel.
class BitField {
public:
    // Derives the shift and the largest value from the mask: 0x03E0 gives shift 5 and maximum 31.
    // An empty mask gets maximum 1, which avoids a division by zero and makes the channel 0.
    constexpr BitField(uint32_t mask)
        : mask_(static_cast<uint16_t>(mask)), shift_(mask_ ? std::countr_zero(mask_) : 0),
          maximum_(std::max((1 << std::countr_one(static_cast<uint16_t>(mask_ >> shift_))) - 1, 1))
    {
    }

    // Scales the field to 0..255: with mask 0x03E0, word 0x0200 holds 16, and 16 * 255 / 31 is
    // 131.
    int operator()(int word) const { return ((word & mask_) >> shift_) * 255 / maximum_; }

private:
    // The constructor computes each member from those above it, so this order must stay.
    uint16_t mask_;
    int shift_;
    int maximum_;
};

// Where the codes of a run-length line begin. A line that has none shows palette entry 0.
struct LineStart {
    uint32_t offset; // 0 for none
    // Not 0 when a delta code moved down from the middle of an earlier line.
    uint32_t column;
};

class BmpDecoder {
public:
    explicit BmpDecoder(FileReader& file) : file_(file)
    {
        ReadHeaders();
        CheckFormat();
        size_ = SizeIn(info_);
        // Bounds the size before `Decode` takes any scratch memory for it.
        CheckBmpSize(size_);
        if (info_.compression == Compression::BitFields)
            ReadMasks();
        else if (info_.bits_per_pixel <= 8)
            ReadPalette();
    }

    void Decode(RowOrder order, RowSink sink)
    {
        const bool is_run_length = info_.compression == Compression::Rle8 || info_.compression == Compression::Rle4;
        // A negative height is ignored for run-length pictures, which are always read as stored
        // from the bottom.
        const bool is_top_down = info_.height < 0 && !is_run_length;
        const PictureRow row = TakeScratch<uint32_t>(size_.width);
        const auto stored = TakeScratch<uint8_t>(is_run_length ? 0 : bmp::RowStride(size_.width, info_.bits_per_pixel));
        // Lines that the codes skip are not written by `FindLineStarts`, so this relies on the
        // entries starting out as zero.
        const auto line_starts = TakeScratch<LineStart>(is_run_length ? size_.height : 0);
        FindLineStarts(line_starts);

        for (int i = 0; i < size_.height; ++i) {
            const int mirrored = size_.height - 1 - i;
            const int line = is_top_down || order == RowOrder::AsStored ? i : mirrored;
            if (is_run_length)
                DecodeRunLengthLine(line_starts[line], row);
            else
                DecodePlainLine(line, stored, row);
            // A sink that returns false ends the decoding early; the scratch is still released
            // below.
            if (!sink(is_top_down || order == RowOrder::TopFirst ? i : mirrored, row))
                break;
        }
        ReleaseScratch(line_starts);
        ReleaseScratch(stored);
        ReleaseScratch(row);
    }

private:
    void ReadHeaders()
    {
        file_.Seek(0);
        if (!ReadRecord(file_, header_))
            error("Failed to read file header");
        if (header_.signature != bmp::FileHeader::kSignature)
            error("Not a valid BMP file (missing BM signature)");
        if (!ReadRecord(file_, info_))
            error("Failed to read info header");
        // The long headers begin with the same fields as the short one, so reading only those is
        // enough.
        if (info_.size != sizeof info_ && info_.size != kVersion4HeaderSize && info_.size != kVersion5HeaderSize)
            error("Unsupported BMP header format");
    }

    void CheckFormat() const
    {
        const int bits = info_.bits_per_pixel;
        if (info_.compression == Compression::Rle8 && bits != 8)
            error("RLE8 compression requires 8-bit color");
        if (info_.compression == Compression::Rle4 && bits != 4)
            error("RLE4 compression requires 4-bit color");
        if (info_.compression == Compression::BitFields && bits != 16)
            error("BI_BITFIELDS only supported with 16-bit color");
        if (info_.compression > Compression::BitFields)
            error("Unsupported compression format");
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24)
            error("Unsupported bit depth");
    }

    // They follow the short header, or lie at the same place inside a long one. Some files leave no room for them.
    void ReadMasks()
    {
        uint32_t masks[3];
        // After a short header the position is 54, so the masks would end at 66. Pixel data that
        // starts earlier leaves no room, and the default fields stay.
        if (info_.size == sizeof info_ && header_.data_offset < file_.position() + sizeof masks)
            return;
        if (!ReadRecord(file_, masks))
            error("Failed to read bitfield masks");
        fields_ = {masks[0], masks[1], masks[2]};
    }

    void ReadPalette()
    {
        const uint32_t most = 1u << info_.bits_per_pixel;
        // A count of 0 stands for a full palette, and a larger one is cut: at 4 bits a pixel, at
        // most 16 entries are read.
        const uint32_t count = info_.colours_used == 0 ? most : std::min(info_.colours_used, most);
        if (info_.bits_per_pixel == 1)
            palette_[1] = kWhite;
        file_.Seek(sizeof header_ + info_.size);
        for (uint32_t& colour : std::span(palette_).first(count)) {
            if (!ReadRecord(file_, colour))
                error("Failed to read palette");
            // Drops the unused fourth byte of the entry.
            colour &= kWhite;
        }
    }

    uint32_t PlainPixel(const uint8_t* stored, int x) const
    {
        const int bits = info_.bits_per_pixel;
        if (bits == 24)
            return LoadPixel(stored, x);
        if (bits == 16) {
            // Low byte first: 1F 7C makes 0x7C1F, which the default fields turn into full red and
            // blue with no green.
            const int word = stored[2 * x] | stored[2 * x + 1] << 8;
            return rgb(fields_[0](word), fields_[1](word), fields_[2](word));
        }
        return palette_[PackedIndex(stored, x, bits)];
    }

    void DecodePlainLine(int line, std::span<uint8_t> stored, PictureRow row)
    {
        // Widened to 64 bits so that the product cannot overflow.
        file_.Seek(header_.data_offset + uint64_t{stored.size()} * line);
        if (!file_.Read(stored))
            error("Failed to read pixel data");
        for (int x = 0; x < size_.width; ++x)
            row[x] = PlainPixel(stored.data(), x);
    }

    // Follows the codes from `column` to the end of a line, calling `plot(column, index)`. Returns how many lines
    // further the codes go on, with `column` where they do; the end of the bitmap skips all that are left.
    template <typename Plot>
    int WalkLine(uint32_t& column, const char* failure, Plot plot)
    {
        const int bits = info_.bits_per_pixel;
        // Large enough for the longest literal run: 255 indexes of 8 bits, padded to 256 bytes.
        uint8_t bytes[256];
        const auto read = [&](int count) {
            if (!file_.Read(std::span(bytes).first(count)))
                error(failure);
        };
        while (true) {
            read(2);
            const int count = bytes[0];
            const int value = bytes[1];
            if (count > 0) {
                // A run repeats the indexes packed in one byte: at 4 bits, count 5 with value 0x12
                // plots 1, 2, 1, 2, 1.
                for (int i = 0; i < count; ++i)
                    plot(column++, PackedIndex(&bytes[1], i % (8 / bits), bits));
            } else if (value == bmp::kEndOfLine) {
                column = 0;
                return 1;
            } else if (value == bmp::kEndOfBitmap) {
                // At least as many as the lines left, so the loop in `FindLineStarts` ends.
                return size_.height;
            } else if (value == bmp::kDelta) {
                read(2);
                column += bytes[0];
                // A delta that only moves sideways stays on this line, and the walk goes on.
                if (bytes[1] > 0)
                    return bytes[1];
            } else {
                // Literal runs are padded to whole 16-bit words: 5 indexes of 4 bits need 3 bytes
                // and take up 4.
                read((value * bits + 15) / 16 * 2);
                for (int i = 0; i < value; ++i)
                    plot(column++, PackedIndex(bytes, i, bits));
            }
        }
    }

    void FindLineStarts(std::span<LineStart> starts)
    {
        file_.Seek(header_.data_offset);
        uint32_t column = 0;
        for (size_t line = 0; line < starts.size();) {
            starts[line] = {static_cast<uint32_t>(file_.position()), column};
            line += WalkLine(column, "Failed to build line start table", [](uint32_t, int) {});
        }
    }

    void DecodeRunLengthLine(LineStart start, PictureRow row)
    {
        std::ranges::fill(row, palette_[0]);
        if (start.offset == 0)
            return;
        file_.Seek(start.offset);
        // The number of lines is ignored here, since the next line is found through its own start.
        WalkLine(start.column, "Failed to decode RLE line", [&](uint32_t column, int index) {
            // Codes may run past the right edge; those pixels are dropped.
            if (column < row.size())
                row[column] = palette_[index];
        });
    }

    FileReader& file_;
    bmp::FileHeader header_;
    bmp::InfoHeader info_;
    PictureSize size_;
    // Zeroed and full size, so an index beyond the entries read from the file still finds a
    // colour.
    std::array<uint32_t, 256> palette_{};
    // Five bits for each channel, used for 16-bit pictures that bring no masks.
    std::array<BitField, 3> fields_ = {0x7C00, 0x03E0, 0x001F};
};

} // namespace

PictureSize decodeBMPheader(FileReader& file)
{
    bmp::FileHeader header;
    bmp::InfoHeader info;
    file.Seek(0);
    // The tests run in this order, since the info header is read from where the file header ended.
    if (!ReadRecord(file, header) || header.signature != bmp::FileHeader::kSignature || !ReadRecord(file, info))
        return {0, 0};
    return SizeIn(info);
}

void CheckBmpSize(PictureSize size)
{
    if (size.width < 1 || size.width > kLargestWidth || size.height < 1 || size.height > kLargestHeight)
        error("BMP: Image dimensions invalid or exceed 3840x2160");
}

void decodeBMP(FileReader& file, RowOrder order, RowSink sink)
{
    BmpDecoder(file).Decode(order, sink);
}

} // namespace fw
