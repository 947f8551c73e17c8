#pragma once

// clang-format off
namespace fw { // for firmware/system
inline int HDMIres = -1;
inline void StartVideo() {} // at start-up, in the editions with video or buffered panels: launches core 1
inline void TickBufferedPanels() {} // each millisecond: KEYSCAN and the refresh counter
inline void PollBufferedPanels() {} // background: hands a refresh to core 1
} // namespace fw (for firmware/system)
// clang-format on
