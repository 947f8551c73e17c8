// The 64 numbered buffers of BLIT READ and BLIT LOAD, which TRIANGLE SAVE shares.
#pragma once

#include "firmware/interpreter/text.h"

#include <cstdint>

namespace fw {

inline constexpr int kBlitBuffers = 64;

struct BlitBufferEntry {
    static constexpr int16_t kTriangleMark = 9999; // in place of the height

    uint8_t* data; // on the heap, in the form of `ReadBuffer`; null while the buffer is free
    int16_t width;
    int16_t height;
};

extern BlitBufferEntry blitbuff[kBlitBuffers];

// The number of a BLIT buffer or a sprite: [#]n, from 1 to 64.
int GetBufferNumber(Text argument);

inline BlitBufferEntry& BlitBuffer(int number)
{
    return blitbuff[number - 1];
}

} // namespace fw
