// What the simulated board's firmware is doing between resets.
#pragma once

namespace host {

// After UPDATE FIRMWARE the board waits in BOOTSEL mode for a UF2 file, and runs nothing, on either engine, until it
// is reset.
inline bool g_BootselMode = false;

} // namespace host
