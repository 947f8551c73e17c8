// The USB controller's registers that the firmware itself touches: the PHY override for the bus reset, a tuning bit,
// and the SIE status whose error bits the fault report counts.
#pragma once

#include <cstdint>

#include "firmware/sim/chip/registers.h"

namespace fw {

struct UsbControllerRegisters {
    static constexpr uint32_t kSieCrcError = 1u << 24;
    static constexpr uint32_t kSieBitStuffError = 1u << 25;
    static constexpr uint32_t kSieRxOverflow = 1u << 26;
    static constexpr uint32_t kSieErrors = kSieCrcError | kSieBitStuffError | kSieRxOverflow;

    static constexpr uint32_t kPhyDriveDp = 1u << 5; // in the override: take the data-line drivers over
    static constexpr uint32_t kPhyDriveDm = 1u << 6;
    static constexpr uint32_t kPhyDriveDpLevel = 1u << 7;
    static constexpr uint32_t kPhyDriveDmLevel = 1u << 8;
    static constexpr uint32_t kPhyOverrideBits = kPhyDriveDp | kPhyDriveDm | kPhyDriveDpLevel | kPhyDriveDmLevel;

    static constexpr uint32_t kTuningBit = 1u << 2;

    static constexpr int kSieStatus = 0x50 / 4;
    static constexpr int kPhyDirect = 0x7C / 4;
    static constexpr int kPhyDirectOverride = 0x80 / 4;
    static constexpr int kLineStateTuning = 0x118 / 4; // the RP2350's

    Register words[0x120 / 4];
};

inline UsbControllerRegisters& usb_hw()
{
    return RegistersAt<UsbControllerRegisters>(sim_ahb + 0x110000);
}

} // namespace fw
