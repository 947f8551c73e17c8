// Drawing off screen: the frame buffer F and the layer L, both 4-bit surfaces of the display's size on the heap.
#pragma once

#include "firmware/graphics/memory/memory_display.h"

namespace fw {

// Null while absent.
extern uint8_t* FrameBuf;
extern uint8_t* LayerBuf;

// Sends drawing to `WriteBuf`, on the displays that have frame buffers.
void setframebuffer();

// Sends drawing to the display again.
void restorepanel();

// Frees both buffers; safe without any.
void closeframebuffer();

// When the heap has been wiped: forgets both buffers without freeing them.
void ForgetFrameBuffers();

// Writes `area`, which lies on the display, straight to the panel. Its rows start `stride` pixels apart at pixel
// `first` of the 4-bit `pixels`.
void copyframetoscreen(const uint8_t* pixels, size_t first, size_t stride, const Rect& area);

// Shows L over F, in full or in part. Both do nothing while either buffer is missing.
void merge(int transparent);
void blitmerge(const Rect& area, int transparent);

} // namespace fw
