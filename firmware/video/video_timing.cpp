/*
 * Works out the geometry of a screen from a resolution code: timing, bytes per colour mode,
 * drawing size and memory to reserve. The functions keep no state. A caller takes the timing first
 * and passes it to the size functions with the same code, since they combine its active area with
 * properties of the code.
 */
#include "firmware/video/video_timing.h"

namespace fw {
namespace {

// The fields run active, front, sync, back and polarity for a line, then the same for the frame
// with the total before the polarity: 480 + 10 + 2 + 33 = 525.
constexpr VideoTiming k640x525 = {640, 16, 96, 48, 0, 480, 10, 2, 33, 525, 0};
constexpr VideoTiming k640x500 = {640, 16, 64, 120, 0, 480, 1, 3, 16, 500, 0};

// The VGA editions count the same lines; the horizontal values matter to nobody here.
constexpr VideoTiming kVga848 = {848, 16, 112, 112, 1, 480, 8, 6, 23, 517, 1};
constexpr VideoTiming kVga800 = {800, 24, 72, 128, 1, 600, 1, 2, 22, 625, 1};
constexpr VideoTiming kVga720 = {720, 18, 108, 54, 0, 400, 12, 2, 35, 449, 0};

// 252000 and 378000 are multiples and give 640x480 its 525 lines; 315000 is not and gives 500.
bool IsStandardClock(int cpu_khz)
{
    return cpu_khz % 126000 == 0;
}

VideoTiming HdmiTiming(int code, int cpu_khz)
{
    // The code decides before the clock, because 1024x600 runs at 252000 just as 640x480 can.
    switch (code) {
    case kRes1280x720: return {1280, 110, 40, 220, 1, 720, 5, 5, 20, 750, 1};
    case kRes1024x768: return {1024, 24, 136, 144, 0, 768, 3, 6, 29, 806, 0};
    case kRes800x600: return {800, 24, 72, 128, 1, 600, 1, 2, 22, 625, 1};
    case kRes848x480: return {848, 16, 112, 112, 1, 480, 8, 6, 23, 517, 1};
    case kRes720x400: return {720, 18, 108, 54, 0, 400, 12, 2, 35, 449, 0};
    case kRes800x480: return {800, 32, 80, 112, 0, 480, 3, 10, 7, 500, 1};
    case kRes1024x600: return {1024, 24, 136, 160, 1, 600, 1, 4, 23, 628, 0};
    default: return IsStandardClock(cpu_khz) ? k640x525 : k640x500;
    }
}

VideoTiming VgaTiming(int code, int cpu_khz)
{
    if (IsStandardClock(cpu_khz))
        return k640x525;
    switch (code) {
    case kRes848x480: return kVga848;
    case kRes800x600: return kVga800;
    case kRes720x400: return kVga720;
    default: return k640x500;
    }
}

} // namespace

VideoTiming TimingFor(int code, int cpu_khz)
{
    return kEdition.has_hdmi ? HdmiTiming(code, cpu_khz) : VgaTiming(code, cpu_khz);
}

std::array<uint32_t, 6> ScreenSizesFor(const VideoTiming& timing, int code)
{
    const uint32_t pixels = static_cast<uint32_t>(timing.h_active) * timing.v_active;
    if (!kEdition.has_hdmi)
        return {0, pixels / 8, pixels / 16, pixels / 2, 0, 0};
    if (IsLargeResolution(code))
        return {0, pixels / 8, pixels / 32, pixels / 8, 0, pixels / 16};
    // At 640x480, mode 4 needs 320 x 240 pixels of 2 bytes, 153,600 in all, which is half the
    // pixel count.
    const bool rgb555_fits = IsWideScanOut(code);
    return {0, pixels / 8, pixels / 8, pixels / 2, rgb555_fits ? pixels / 2 : 0, pixels / 4};
}

DrawingSize DrawingSizeFor(int mode, const VideoTiming& timing, int code)
{
    const int w = timing.h_active, h = timing.v_active;
    const bool large = kEdition.has_hdmi && IsLargeResolution(code);
    switch (mode) {
    case 2:
    case 5: return large ? DrawingSize{w / 4, h / 4} : DrawingSize{w / 2, h / 2};
    case 3: return large ? DrawingSize{w / 2, h / 2} : DrawingSize{w, h};
    case 4: return {w / 2, h / 2};
    default: return {w, h};
    }
}

uint32_t VideoMemoryFor(int code)
{
    // The figures are half a byte per pixel: 800 x 600 / 2 = 240,000. The default fits 640x480
    // exactly and also covers the large resolutions, where no mode needs more than 115,200 bytes.
    switch (code) {
    case kRes800x600: return 240'000;
    case kRes848x480: return 203'520;
    case kRes800x480: return 192'000;
    default: return 153'600;
    }
}

} // namespace fw
