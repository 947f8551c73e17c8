// The geometry of the video editions: the resolutions, their timing, the size of a screen in each colour mode and the
// video memory that holds the screens.
#pragma once

#include "firmware/editions/edition.h"

#include <array>
#include <cstdint>

namespace fw {

// Option.Resolution, HDMIres
enum Resolution : uint8_t {
    kRes640Native = 0,
    kRes1280x720 = 1,
    kRes640At315 = 2,
    kRes640At252 = 3,
    kRes640At378 = 4,
    kRes1024x768 = 5,
    kRes800x600 = 6,
    kRes848x480 = 7,
    kRes720x400 = 8,
    kRes800x480 = 9,
    kRes1024x600 = 10,
};

struct ResolutionRow {
    int width, height;
    int cpu_khz;      // the clock that the timing needs
    int pixel_bytes;  // 2 for lines of RGB555, 1 for lines of RGB332
    const char* loop; // the name of the line renderer
};

inline constexpr std::array<ResolutionRow, 11> kResolutions = {{
    {640, 480, 200000, 2, "HDMIloop3"},
    {1280, 720, 372000, 1, "HDMIloop1"},
    {640, 480, 315000, 2, "HDMIloop0"},
    {640, 480, 252000, 2, "HDMIloop0"},
    {640, 480, 378000, 2, "HDMIloop0"},
    {1024, 768, 375000, 1, "HDMIloop2"},
    {800, 600, 360000, 1, "HDMIloop3"},
    {848, 480, 336000, 1, "HDMIloop3"},
    {720, 400, 283200, 2, "HDMIloop0"},
    {800, 480, 333000, 1, "HDMIloop3"},
    {1024, 600, 252000, 1, "HDMIloopX"},
}};

inline const ResolutionRow& ResolutionOf(int code)
{
    return code >= 0 && code < static_cast<int>(kResolutions.size()) ? kResolutions[code] : kResolutions[0];
}

struct VideoTiming {
    int h_active, h_front, h_sync, h_back, h_polarity;
    int v_active, v_front, v_sync, v_back, v_total, v_polarity;

    int BlankingLines() const { return v_front + v_sync + v_back; }
};

// The timing of a resolution code at a CPU clock (kHz), in pixels and lines.
VideoTiming TimingFor(int code, int cpu_khz);

// The 16-bit resolutions scan out RGB555, the rest RGB332.
inline bool IsWideScanOut(int code)
{
    return code == kRes640At315 || code == kRes640At252 || code == kRes640At378 || code == kRes720x400;
}

// The resolutions whose indexed modes draw at a quarter of the width.
inline bool IsLargeResolution(int code)
{
    return code == kRes1280x720 || code == kRes1024x768 || code == kRes1024x600;
}

// Bytes of a screen in each colour mode (index 1 to 5); 0 where a mode is not available.
std::array<uint32_t, 6> ScreenSizesFor(const VideoTiming& timing, int code);

// The drawing size of a colour mode.
struct DrawingSize {
    int width, height;
};
DrawingSize DrawingSizeFor(int mode, const VideoTiming& timing, int code);

// Bytes of video memory that a resolution needs on the RP2350 boards.
uint32_t VideoMemoryFor(int code);

// The memory that holds the screens, the frame buffers that fit beside them and the tile colours.
// The edition's own: code that the build compiles once for every edition cannot see it.
#ifdef QUILLON_EDITION
inline constexpr uint32_t kMostVideoMemory = kEdition.is_rp2350 ? 240'000 : 2 * 60'000;
#endif

} // namespace fw
