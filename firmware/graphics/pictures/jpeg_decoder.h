// Baseline JPEG files, through libjpeg. One file at a time; a decoding may simply be abandoned.
#pragma once

#include "firmware/graphics/pictures/data_file.h"
#include "firmware/graphics/pictures/row_sink.h"

namespace fw {

// Programs see these numbers in error messages.
enum class JpegStatus {
    Ok = 0,
    NoMoreBlocks = 1,
    NotJpeg = 19,
    UnsupportedColourSpace = 26,
    UnsupportedSampling = 27,
    DecodeError = 28,
    ReadError = 33,
    UnsupportedMode = 37, // progressive, or in several scans
};

struct JpegInfo {
    PictureSize size;
    int mcu_height; // 8 or 16
};

// `file` must outlive the decoding.
JpegStatus pjpeg_decode_init(JpegInfo& info, FileReader& file);

// The next row of MCUs: `mcu_height` rows of the picture, or as many as it has left, in the form of `DrawBuffer`.
JpegStatus pjpeg_decode_mcu(uint8_t* band);

} // namespace fw
