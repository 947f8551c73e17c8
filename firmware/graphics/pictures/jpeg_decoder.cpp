#include "firmware/graphics/pictures/jpeg_decoder.h"

#include "firmware/graphics/colours.h"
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
FileReader* input;
uint8_t input_buffer[512];

// libjpeg reports a failure by a call that must not return.
std::jmp_buf failure_point;
JpegStatus failure;

void Destroy()
{
    jpeg_destroy_decompress(&decompressor);
}

const LifecycleHook kDestroy{Lifecycle::PowerOff, Destroy};

[[noreturn]] void Fail(j_common_ptr)
{
    std::longjmp(failure_point, 1);
}

boolean pjpeg_need_bytes_callback(j_decompress_ptr)
{
    source_manager.next_input_byte = input_buffer;
    source_manager.bytes_in_buffer = input->ReadSome(input_buffer);
    if (source_manager.bytes_in_buffer == 0) {
        failure = JpegStatus::ReadError;
        Fail(nullptr);
    }
    return TRUE;
}

void SkipBytes(j_decompress_ptr, long count)
{
    const size_t wanted = std::max(count, 0L);
    const size_t buffered = std::min(wanted, source_manager.bytes_in_buffer);
    source_manager.next_input_byte += buffered;
    source_manager.bytes_in_buffer -= buffered;
    input->Skip(wanted - buffered);
}

void Create(FileReader& file)
{
    decompressor.err = jpeg_std_error(&error_manager);
    error_manager.error_exit = Fail;
    error_manager.output_message = [](j_common_ptr) {};
    jpeg_create_decompress(&decompressor);
    input = &file;
    const auto nothing = [](j_decompress_ptr) {};
    source_manager = {nullptr, 0, nothing, pjpeg_need_bytes_callback, SkipBytes, jpeg_resync_to_restart, nothing};
    decompressor.src = &source_manager;
}

// Anything in more than one scan would need the whole picture in memory.
JpegStatus CheckFormat()
{
    if (decompressor.progressive_mode || decompressor.arith_code || jpeg_has_multiple_scans(&decompressor))
        return JpegStatus::UnsupportedMode;
    if (decompressor.jpeg_color_space != JCS_GRAYSCALE && decompressor.jpeg_color_space != JCS_YCbCr)
        return JpegStatus::UnsupportedColourSpace;
    if (decompressor.max_h_samp_factor > 2 || decompressor.max_v_samp_factor > 2)
        return JpegStatus::UnsupportedSampling;
    return JpegStatus::Ok;
}

int McuHeight()
{
    return decompressor.max_v_samp_factor * DCTSIZE;
}

} // namespace

JpegStatus pjpeg_decode_init(JpegInfo& info, FileReader& file)
{
    Destroy();
    failure = JpegStatus::NotJpeg;
    if (setjmp(failure_point))
        return failure;
    Create(file);
    jpeg_read_header(&decompressor, TRUE);
    if (const JpegStatus status = CheckFormat(); status != JpegStatus::Ok)
        return status;
    decompressor.out_color_space = JCS_EXT_BGR;
    decompressor.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&decompressor);
    info = {{static_cast<int>(decompressor.output_width), static_cast<int>(decompressor.output_height)}, McuHeight()};
    return JpegStatus::Ok;
}

JpegStatus pjpeg_decode_mcu(uint8_t* band)
{
    const JDIMENSION first = decompressor.output_scanline;
    const JDIMENSION end = std::min<JDIMENSION>(first + McuHeight(), decompressor.output_height);
    if (first == end)
        return JpegStatus::NoMoreBlocks;
    failure = JpegStatus::DecodeError;
    if (setjmp(failure_point))
        return failure;
    while (decompressor.output_scanline < end) {
        JSAMPROW row = band + size_t{decompressor.output_scanline - first} * decompressor.output_width * kBytesPerPixel;
        jpeg_read_scanlines(&decompressor, &row, 1);
    }
    return JpegStatus::Ok;
}

} // namespace fw
