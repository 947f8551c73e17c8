/*
 * Empty hooks for disabling devices and detecting the board; calling them changes nothing.
 */
#pragma once

namespace fw {
inline void disable_sd() {}
inline void disable_audio() {}
inline void disable_systemi2c() {}
inline void disable_systemspi() {}
inline void DetectBoard() {}
} // namespace fw
