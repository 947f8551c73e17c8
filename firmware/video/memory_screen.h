// The host's view of a display that the firmware keeps wholly in memory, read on the host's request.
#pragma once

#include "firmware/graphics/display.h"

#include <cstdint>

namespace fw {

// As qln_display_info: the drawing size, and a new frame at every question while `shown`.
inline int MemoryScreenInfo(bool shown, int* w, int* h, int* frames)
{
    static int frames_shown = 0;
    if (w)
        *w = shown ? HRes : 0;
    if (h)
        *h = shown ? VRes : 0;
    if (frames)
        *frames = shown ? ++frames_shown : 0;
    return shown ? 1 : -1;
}

// As qln_display_frame: the screen in drawing order, `colour_at(x, y)` giving each pixel as 0xRRGGBB.
template <typename ColourAt>
int CopyMemoryScreen(bool shown, uint32_t* px, int max, ColourAt colour_at)
{
    if (!shown || !px || max < HRes * VRes)
        return 0;
    for (int y = 0; y < VRes; ++y) {
        for (int x = 0; x < HRes; ++x)
            *px++ = 0xFF000000u | static_cast<uint32_t>(colour_at(x, y));
    }
    return HRes * VRes;
}

} // namespace fw
