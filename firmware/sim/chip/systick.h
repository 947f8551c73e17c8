// The processor's cycle counter. While it is enabled, each access counts as one cycle of the system clock.
#pragma once

#include <cstdint>

#include "firmware/sim/chip/registers.h"

namespace fw {

SysTickRegisters& qln_systick();

// Cycles counted since the boot.
uint64_t SysTickCycles();

} // namespace fw
