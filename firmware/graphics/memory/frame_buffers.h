// Drawing off screen: the frame buffer F and the layer L, both 4-bit surfaces of the display's size on the heap.
#pragma once

#include "firmware/graphics/memory/memory_display.h"

namespace fw {

// Null while absent.
extern uint8_t* FrameBuf;
extern uint8_t* LayerBuf;

// The video editions' displayed screen and their two further buffers, which are that screen while absent.
extern uint8_t* DisplayBuf;
extern uint8_t* SecondLayer;
extern uint8_t* SecondFrame;

// Whether the configured display is a panel that frame buffers can serve.
bool framebuffer_display();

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

// Between a surface and the display itself, wherever drawing goes. `area` must lie on a source surface; the rest is
// clipped. Pixels whose 4-bit value is `transparent` are left out.
void CopySurfaceToDisplay(const NibbleImage& source, const Rect& area, Point place, int transparent);
void CopyDisplayToSurface(const Rect& area, const NibbleImage& destination, Point place, int transparent);

// Raises "Invalid on this display" unless the second of those can work.
void CheckInstalledDisplayCanBeRead();

} // namespace fw
