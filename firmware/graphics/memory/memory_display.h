// The drivers that draw into memory, 4 bits or 1 bit a pixel: the virtual displays, the frame buffers and the video
// modes of those depths.
#pragma once

#include "firmware/graphics/display.h"
#include "firmware/graphics/memory/nibble_image.h"

namespace fw {

// What start-up takes from the top of the heap for VIRTUAL_C or VIRTUAL_M.
inline constexpr uint32_t kVirtualDisplayBytes = 38'400;

// The memory of a virtual display, or the video memory; null while there is neither.
extern uint8_t* FRAMEBUFFER;

// What the memory drivers draw into; null while drawing goes to a panel.
extern uint8_t* WriteBuf;

// The 4-bit value that `DrawBufferFast` leaves out.
extern uint8_t sprite_transparent;

extern const DisplayDriver kDriver16; // 4 bits a pixel
extern const DisplayDriver kDriver2;  // 1 bit a pixel, bit 0 of a byte leftmost

// Whether drawing goes to a 4-bit surface, at `WriteBuf`.
inline bool IsDrawingOnNibbles()
{
    return WriteBuf && DrawBufferFast == kDriver16.draw_buffer_fast;
}

// A 4-bit buffer of the current drawing size.
inline NibbleImage SurfaceAt(uint8_t* buffer)
{
    return {buffer, HRes, VRes};
}

// Moves the top `height` rows of `WriteBuf` up, or down for a negative count, and returns the rows left free.
Rect ShiftRows(int lines, int height, size_t row_bytes);

} // namespace fw
