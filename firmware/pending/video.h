#pragma once

// clang-format off
namespace fw { // for firmware/system
inline int HDMIres = -1;
inline void StartVideo() {} // at start-up, in the editions with video or buffered panels: launches core 1
inline void TickBufferedPanels() {} // each millisecond: KEYSCAN and the refresh counter
inline void PollBufferedPanels() {} // background: hands a refresh to core 1
} // namespace fw (for firmware/system)
// clang-format on

#include "firmware/graphics/rect.h"
#include "firmware/interpreter/errors.h"
// clang-format off
namespace fw { // for firmware/graphics
inline void InstallVideoMode() {} // ResetDisplay's first step: HRes, VRes, InstallDisplayDriver, tiles
inline void ClearVideoScreen(int /*colour*/) {} // all of ClearScreen: FillRect(DisplayArea(), colour), tiles, on-screen keyboard
inline void FitTilesToFont() {} // FONT at the prompt
inline void mode1_blit_tiles(const Rect&, Point) {} // after the BLIT copy
inline void VideoFrameBufferStatement(const uint8_t*) { error("Not built yet"); } // all of FRAMEBUFFER in the video editions
inline void CloseVideoFrameBuffers() {} // all of closeframebuffer there
inline int VideoDisplayInfo(int*, int*, int*) { return 0; } // qln_display_info and its kin
inline int VideoDisplayFrame(int /*panel*/, uint32_t*, int) { return 0; }
inline const char* VideoDisplayLoop() { return ""; }
} // namespace fw (for firmware/graphics)
// clang-format on
