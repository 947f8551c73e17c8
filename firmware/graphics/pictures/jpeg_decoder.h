// Baseline JPEG files, one MCU at a time, through libjpeg. One file at a time; a decoding may simply be abandoned.
// Runs on the firmware thread.
#pragma once

#include "firmware/graphics/pictures/row_sink.h"

#include <cstdint>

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

// Fills up to `wanted` bytes of `buffer` and tells how many in `count`: Ok, or ReadError when it cannot.
using JpegInput = JpegStatus (*)(uint8_t* buffer, unsigned wanted, unsigned& count, void* user);

inline constexpr int kJpegBlockSide = 8;
inline constexpr int kJpegBlockPixels = kJpegBlockSide * kJpegBlockSide;
inline constexpr int kJpegLargestMcu = 4 * kJpegBlockPixels; // 16 x 16

struct JpegImageInfo {
    PictureSize size;
    int components; // 1 grey, 3 colour
    int mcus_per_row;
    int mcus_per_column;
    int mcu_width; // 8 or 16
    int mcu_height;
    // The last MCU decoded, in 8 x 8 blocks of 64 bytes, the blocks in rows across the MCU. Pixels past the picture's
    // right and bottom edges repeat its last column and row.
    const uint8_t* red;
    const uint8_t* green;
    const uint8_t* blue;
};

JpegStatus pjpeg_decode_init(JpegImageInfo& info, JpegInput input, void* user);

// The next MCU, left to right and top to bottom: Ok, NoMoreBlocks after the last, or an error.
JpegStatus pjpeg_decode_mcu();

} // namespace fw
