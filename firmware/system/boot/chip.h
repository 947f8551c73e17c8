// What start-up finds out about the chip, and its clock.
#pragma once

#include <cstdint>

#include "firmware/interpreter/program/flash_map.h" // PSRAMsize

namespace fw {

extern bool rp2350a;       // the package has 30 GPIOs, not 48; true on the RP2040 as well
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
