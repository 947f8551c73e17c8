// The numbered buffers of BLIT READ and BLIT LOAD, which TRIANGLE SAVE shares.
#pragma once

#include "firmware/graphics/statements/form_arguments.h"

#include <array>
#include <cstdint>

namespace fw {

struct BlitBufferEntry {
    static constexpr int16_t kTriangleMark = 9999; // in place of the height

    uint8_t* data; // on the heap, in the form of `ReadBuffer`; null while the buffer is free
    int16_t width;
    int16_t height;

    void Close();
};

extern std::array<BlitBufferEntry, kHighestBufferNumber> blitbuff;

inline BlitBufferEntry& BlitBuffer(int number)
{
    return blitbuff[number - 1];
}

// The forms of BLIT that use them, each with the text behind its keyword.
void BlitRead(Text text);
void BlitWrite(Text text);
void BlitLoad(Text text);
void BlitClose(Text text);

} // namespace fw
