// What start-up finds out about the chip, and its clock.
#pragma once

#include <cstdint>

namespace fw {

extern bool rp2350a;       // the package has 30 GPIOs, not 48; true on the RP2040 as well
extern uint32_t PSRAMsize; // of the PSRAM heap, which is the chip less its top 2 MB; 0 for none
extern char id_out[12];    // the board's unique id
extern uint32_t ticks_per_second;

inline int HighestGpio()
{
    return rp2350a ? 29 : 47;
}

constexpr int kMinCpuKhz = 126000;
constexpr int kMaxCpuKhz = 396000;
constexpr int kMaxCpuKhzWithPsram = 384000;

// KX.DEVICE$
const char* DeviceName();

// The first line at start-up and of OPTION LIST, with its line end.
void PrintBanner();

} // namespace fw
