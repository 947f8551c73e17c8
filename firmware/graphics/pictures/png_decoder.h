// Reads PNG files that are not interlaced: grey, RGB and their forms with alpha at 8 bits, and indexed ones. Memory is
// deflate's window and three rows, whatever the height. Checksums are not verified.
#pragma once

#include "firmware/graphics/pictures/data_file.h"
#include "firmware/graphics/pictures/png_format.h"
#include "firmware/graphics/pictures/row_sink.h"

namespace fw {

class PngDecoder {
public:
    // Reads up to the picture's data.
    explicit PngDecoder(FileReader& file);

    PictureSize size() const { return size_; }

    // From the top; once only.
    void DecodeRows(RowSink sink);

private:
    void ReadImageHeader();
    void ReadPalette(uint32_t length);
    void ReadTransparency(uint32_t length);
    int BitsPerPixel() const;
    uint32_t PixelAt(const uint8_t* row, int x) const;

    FileReader& file_;
    PictureSize size_;
    png::ColourType colour_type_;
    int bit_depth_;
    std::array<uint32_t, 256> palette_{};
    uint32_t palette_size_ = 0;
    uint32_t first_data_length_ = 0;
};

} // namespace fw
