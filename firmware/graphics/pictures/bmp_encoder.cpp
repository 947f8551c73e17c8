/*
 * Writes a rectangle of pixels as a BMP in two passes. The first collects the colours. If they fit
 * a palette, the second asks for the rows again, turns pixels into palette indexes and codes each
 * row by itself; otherwise it writes plain 24-bit rows. Both ways go from the bottom row up, as a
 * positive height in the header demands. The headers are built from the shared info_, which must
 * be set before they are written.
 */
#include "firmware/graphics/pictures/encoders.h"

#include "firmware/graphics/colours.h"
#include "firmware/graphics/pictures/bmp_format.h"
#include "firmware/graphics/scratch.h"
#include "firmware/storage/files/file_table.h"

#include <array>

namespace fw {
namespace {

constexpr int kLongestRun = 255;
constexpr int kPixelsPerMetre = 2835; // 72 to the inch

// The colours in the order met, with an open-addressed table to find them.
class ColourList {
public:
    ColourList() { slots_.fill(kEmpty); }

    std::span<const uint32_t> colours() const { return std::span(colours_).first(count_); }

    // False when a palette has no room for it.
    bool Add(uint32_t colour)
    {
        int16_t& slot = SlotOf(colour);
        // A known colour passes even when the list is full; the 257th different one finds an empty
        // slot and leaves it so.
        if (slot == kEmpty && count_ < std::ssize(colours_)) {
            slot = count_++;
            colours_[slot] = colour;
        }
        return slot != kEmpty;
    }

    // 0 for a colour that appeared after the counting.
    uint8_t IndexOf(uint32_t colour) { return static_cast<uint8_t>(std::max<int>(SlotOf(colour), 0)); }

private:
    static constexpr int16_t kEmpty = -1;

    // Returns the slot that holds the colour, or the empty one where it belongs. The product wraps
    // at 32 bits and the shift keeps the top 9, so the index runs from 0 to 511. At most 256 of
    // the 512 slots are filled, so the search always ends.
    int16_t& SlotOf(uint32_t colour)
    {
        size_t index = colour * 0x9E3779B1u >> 23;
        while (slots_[index] != kEmpty && colours_[slots_[index]] != colour)
            index = (index + 1) % slots_.size();
        return slots_[index];
    }

    std::array<uint32_t, 256> colours_;
    std::array<int16_t, 512> slots_;
    int16_t count_ = 0;
};

class RunLengthCoder {
public:
    RunLengthCoder(int bits, std::span<uint8_t> out) : has_nibbles_(bits == 4), out_(out) {}

    std::span<const uint8_t> coded() const { return out_.first(size_); }

    void PutEscape(uint8_t escape) { PutPair(0, escape); }

    void PutRow(std::span<const uint8_t> indexes)
    {
        while (!indexes.empty()) {
            const size_t run = RunLength(indexes);
            // Three pixels of index 5 become 3, 0x55 with nibbles and 3, 5 with bytes.
            if (run > 1)
                PutPair(run, has_nibbles_ ? indexes[0] * 0x11 : indexes[0]);
            indexes = indexes.subspan(run > 1 ? run : PutStretch(indexes.first(StretchLength(indexes))));
        }
        PutEscape(bmp::kEndOfLine);
    }

private:
    static size_t RunLength(std::span<const uint8_t> indexes)
    {
        size_t run = 1;
        while (run < kLongestRun && run < indexes.size() && indexes[run] == indexes[0])
            ++run;
        return run;
    }

    // Up to the next run of three. Some readers take an odd count of nibbles badly.
    size_t StretchLength(std::span<const uint8_t> indexes) const
    {
        size_t length = 1;
        // 1 2 2 3 3 3 gives a stretch of 3: the two 2s stay in it, the 3s end it. With nibbles
        // that is cut to 2, and the pixel left over starts the next round of PutRow.
        while (length < kLongestRun && length < indexes.size() && RunLength(indexes.subspan(length)) < 3)
            ++length;
        return has_nibbles_ && length > 2 ? length & ~size_t{1} : length;
    }

    size_t PutStretch(std::span<const uint8_t> stretch)
    {
        // After a 0, the lengths 1 and 2 would be read as kEndOfBitmap and kDelta, so these pixels
        // go out as runs of one.
        if (stretch.size() < bmp::kShortestPlainStretch) {
            for (const uint8_t index : stretch)
                PutPair(1, has_nibbles_ ? index << 4 : index);
            return stretch.size();
        }
        PutEscape(static_cast<uint8_t>(stretch.size()));
        for (size_t i = 0; i < stretch.size(); i += has_nibbles_ ? 2 : 1)
            out_[size_++] = has_nibbles_ ? stretch[i] << 4 | stretch[i + 1] : stretch[i];
        // size_ was even before the stretch, since pairs and padded stretches keep it so. Three
        // byte indexes a b c give 0, 3, a, b, c, 0.
        if (size_ % 2 != 0)
            out_[size_++] = 0;
        return stretch.size();
    }

    void PutPair(size_t count, int value)
    {
        out_[size_++] = static_cast<uint8_t>(count);
        out_[size_++] = static_cast<uint8_t>(value);
    }

    bool has_nibbles_;
    std::span<uint8_t> out_;
    size_t size_ = 0;
};

class BmpWriter {
public:
    BmpWriter(int fnbr, const Rect& area, RowSource source) : fnbr_(fnbr), area_(area), source_(source) {}

    void Write()
    {
        if (CountColours())
            WriteWithPalette();
        else
            WriteTrueColour();
    }

private:
    bool CountColours()
    {
        for (int y = area_.top; y <= area_.bottom; ++y) {
            source_(area_.Row(y), row_.data());
            for (int x = 0; x < area_.Width(); ++x) {
                if (!palette_.Add(LoadPixel(row_.data(), x)))
                    return false;
            }
        }
        return true;
    }

    void WriteHeaders(uint32_t data_size)
    {
        // With 16 colours this is 14 + 40 + 16 * 4 = 118; without a palette, 54.
        const uint32_t data_offset = sizeof(bmp::FileHeader) + sizeof info_ + info_.colours_used * sizeof(uint32_t);
        const bmp::FileHeader header = {bmp::FileHeader::kSignature, data_offset + data_size, 0, data_offset};
        FilePutData(&header, fnbr_, sizeof header);
        FilePutData(&info_, fnbr_, sizeof info_);
    }

    void WriteTrueColour()
    {
        // row_ has the padded length: 10 pixels fill 30 bytes and are written as 32.
        WriteHeaders(static_cast<uint32_t>(row_.size()) * area_.Height());
        for (int y = area_.bottom; y >= area_.top; --y) {
            source_(area_.Row(y), row_.data());
            FilePutData(row_.data(), fnbr_, static_cast<uint32_t>(row_.size()));
        }
    }

    void WriteWithPalette()
    {
        const std::span<const uint32_t> colours = palette_.colours();
        info_.bits_per_pixel = colours.size() > 16 ? 8 : 4;
        info_.compression = colours.size() > 16 ? bmp::Compression::Rle8 : bmp::Compression::Rle4;
        info_.pixels_per_metre[0] = info_.pixels_per_metre[1] = kPixelsPerMetre;
        info_.colours_used = static_cast<uint32_t>(colours.size());
        // The size of the coded data is not known yet. These headers hold the place for the final
        // ones, which have the same length because colours_used no longer changes.
        WriteHeaders(0);
        FilePutData(colours.data(), fnbr_, static_cast<uint32_t>(colours.size_bytes()));

        const std::span<uint8_t> indexes = TakeScratch<uint8_t>(area_.Width());
        // Enough for the worst row: two bytes a pixel when each is a run of its own, and two
        // escapes. A plain stretch takes no more: 3 pixels need at most 2 + 3 + 1 = 6 bytes.
        const std::span<uint8_t> codes = TakeScratch<uint8_t>(2 * indexes.size() + 4);
        for (int y = area_.bottom; y >= area_.top; --y) {
            source_(area_.Row(y), row_.data());
            for (int x = 0; x < area_.Width(); ++x)
                indexes[x] = palette_.IndexOf(LoadPixel(row_.data(), x));
            RunLengthCoder coder(info_.bits_per_pixel, codes);
            coder.PutRow(indexes);
            if (y == area_.top)
                coder.PutEscape(bmp::kEndOfBitmap);
            FilePutData(codes.data(), fnbr_, static_cast<uint32_t>(coder.coded().size()));
            info_.data_size += static_cast<uint32_t>(coder.coded().size());
        }
        positionfile(fnbr_, 0);
        WriteHeaders(info_.data_size);
        ReleaseScratch(codes);
        ReleaseScratch(indexes);
    }

    int fnbr_;
    Rect area_;
    RowSource source_;
    ColourList palette_;
    // This and row_ are initialised from area_, which must stay declared before them. The values
    // suit 24-bit pixels.
    bmp::InfoHeader info_ = {sizeof info_, area_.Width(), area_.Height(), 1, 24, bmp::Compression::None, 0, {}, 0, 0};
    std::span<uint8_t> row_ = TakeScratch<uint8_t>(bmp::RowStride(area_.Width(), 24));
};

} // namespace

void WriteBmp(int fnbr, const Rect& area, RowSource source)
{
    BmpWriter(fnbr, area, source).Write();
}

} // namespace fw
