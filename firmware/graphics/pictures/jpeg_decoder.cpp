/*
 * Gives out a JPEG picture MCU by MCU although libjpeg delivers it in rows. pjpeg_decode_init
 * opens the file and sets up a band one MCU high. Each pjpeg_decode_mcu then cuts the next MCU
 * from the band, reading a new band at the start of each MCU row. The functions share one set of
 * variables, so opening a file ends the one before. A failure inside libjpeg jumps back to the
 * function that the caller entered, which returns the status left in failure.
 */
#include "firmware/graphics/pictures/jpeg_decoder.h"

#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/kept.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace fw {
namespace {

// It owns malloc memory, so a reboot must not restore it; the next file or the end of the boot destroys it.
QLN_KEPT_ZEROED jpeg_decompress_struct decompressor;

jpeg_error_mgr error_manager;
jpeg_source_mgr source_manager;
JpegInput input;
void* input_user;
uint8_t input_buffer[512];

// One row of MCUs as libjpeg delivers it, R, G, B a pixel; from libjpeg's own pool, so it goes with the decompressor.
JSAMPARRAY band;
int band_rows;
int next_mcu;
JpegImageInfo image;
uint8_t mcu_colours[3][kJpegLargestMcu];

// libjpeg reports a failure by a call that must not return.
std::jmp_buf failure_point;
JpegStatus failure;

void Destroy()
{
    // Does nothing when the struct is zeroed or already destroyed, so it may run before the first
    // file and twice in a row.
    jpeg_destroy_decompress(&decompressor);
}

const LifecycleHook kDestroy{Lifecycle::PowerOff, Destroy};

[[noreturn]] void Fail(j_common_ptr)
{
    std::longjmp(failure_point, 1);
}

boolean FillInput(j_decompress_ptr)
{
    unsigned count = 0;
    // An end of file inside the picture counts as a read error too, and replaces the status that
    // the entered function had set.
    if (input(input_buffer, sizeof input_buffer, count, input_user) != JpegStatus::Ok || count == 0) {
        failure = JpegStatus::ReadError;
        Fail(nullptr);
    }
    source_manager.next_input_byte = input_buffer;
    source_manager.bytes_in_buffer = count;
    return TRUE;
}

void SkipInput(j_decompress_ptr self, long count)
{
    // A count of zero or less skips nothing. With 100 bytes left in the buffer, skipping 1000
    // takes 100, 512 and 388 when the reads are full.
    for (size_t left = std::max(count, 0L); left > 0;) {
        if (source_manager.bytes_in_buffer == 0)
            FillInput(self);
        const size_t taken = std::min(left, source_manager.bytes_in_buffer);
        source_manager.next_input_byte += taken;
        source_manager.bytes_in_buffer -= taken;
        left -= taken;
    }
}

void Create()
{
    // The error manager must be in place first, since creating can already fail through it. src is
    // set afterwards, because creating clears the struct.
    decompressor.err = jpeg_std_error(&error_manager);
    error_manager.error_exit = Fail;
    error_manager.output_message = [](j_common_ptr) {};
    jpeg_create_decompress(&decompressor);
    const auto nothing = [](j_decompress_ptr) {};
    source_manager = {nullptr, 0, nothing, FillInput, SkipInput, jpeg_resync_to_restart, nothing};
    decompressor.src = &source_manager;
}

// Anything in more than one scan would need the whole picture in memory.
JpegStatus CheckFormat()
{
    if (decompressor.progressive_mode || decompressor.arith_code || jpeg_has_multiple_scans(&decompressor))
        return JpegStatus::UnsupportedMode;
    if (decompressor.jpeg_color_space != JCS_GRAYSCALE && decompressor.jpeg_color_space != JCS_YCbCr)
        return JpegStatus::UnsupportedColourSpace;
    // A factor of 2 gives 16 pixels, the most that mcu_colours holds each way.
    if (decompressor.max_h_samp_factor > 2 || decompressor.max_v_samp_factor > 2)
        return JpegStatus::UnsupportedSampling;
    return JpegStatus::Ok;
}

// False when libjpeg has no row to give.
bool ReadBand()
{
    band_rows = 0;
    // The last band may be short: a height of 40 in MCUs of 16 gives 16, 16 and 8 rows.
    while (band_rows < image.mcu_height && decompressor.output_scanline < decompressor.output_height) {
        const int rows = static_cast<int>(jpeg_read_scanlines(&decompressor, band + band_rows, 1));
        if (rows == 0)
            break;
        band_rows += rows;
    }
    return band_rows > 0;
}

// Cuts MCU `column` of the band into blocks, repeating the picture's last column and row beyond its edges.
void CutMcu(int column)
{
    const int blocks_across = image.mcu_width / kJpegBlockSide;
    for (int y = 0; y < image.mcu_height; ++y) {
        const JSAMPROW row = band[std::min(y, band_rows - 1)];
        for (int x = 0; x < image.mcu_width; ++x) {
            const int picture_x = std::min(column * image.mcu_width + x, image.size.width - 1);
            // In an MCU of 16 x 16, x = 3 and y = 10 lie in block 2, at 2 * 64 + 2 * 8 + 3 = 147.
            const int block = y / kJpegBlockSide * blocks_across + x / kJpegBlockSide;
            const int index = block * kJpegBlockPixels + y % kJpegBlockSide * kJpegBlockSide + x % kJpegBlockSide;
            for (int channel = 0; channel < 3; ++channel)
                mcu_colours[channel][index] = row[picture_x * 3 + channel];
        }
    }
}

} // namespace

JpegStatus pjpeg_decode_init(JpegImageInfo& info, JpegInput read, void* user)
{
    Destroy();
    input = read;
    input_user = user;
    // What a jump to failure_point returns, unless FillInput has put ReadError there.
    failure = JpegStatus::NotJpeg;
    if (setjmp(failure_point))
        return failure;
    Create();
    jpeg_read_header(&decompressor, TRUE);
    if (const JpegStatus status = CheckFormat(); status != JpegStatus::Ok)
        return status;
    // Grey pictures come out as three equal channels too, so CutMcu can count on 3 bytes a pixel.
    decompressor.out_color_space = JCS_RGB;
    decompressor.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&decompressor);

    const int mcu_width = decompressor.max_h_samp_factor * DCTSIZE;
    const int mcu_height = decompressor.max_v_samp_factor * DCTSIZE;
    const PictureSize size = {static_cast<int>(decompressor.output_width), static_cast<int>(decompressor.output_height)};
    // The MCU counts are rounded up: 100 pixels in MCUs of 16 make 7.
    image = {size,
             decompressor.num_components,
             (size.width + mcu_width - 1) / mcu_width,
             (size.height + mcu_height - 1) / mcu_height,
             mcu_width,
             mcu_height,
             mcu_colours[0],
             mcu_colours[1],
             mcu_colours[2]};
    band = (*decompressor.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&decompressor), JPOOL_IMAGE,
                                             decompressor.output_width * 3, mcu_height);
    next_mcu = 0;
    info = image;
    return JpegStatus::Ok;
}

JpegStatus pjpeg_decode_mcu()
{
    if (next_mcu >= image.mcus_per_row * image.mcus_per_column)
        return JpegStatus::NoMoreBlocks;
    failure = JpegStatus::DecodeError;
    // A jump needs a frame that is still live, and that of pjpeg_decode_init has gone, so this
    // function sets its own point.
    if (setjmp(failure_point))
        return failure;
    const int column = next_mcu % image.mcus_per_row;
    if (column == 0 && !ReadBand())
        return JpegStatus::DecodeError;
    CutMcu(column);
    ++next_mcu;
    return JpegStatus::Ok;
}

} // namespace fw
