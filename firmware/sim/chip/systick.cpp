/*
 * Steps a down-counter once per access, before the caller sees the registers.
 */
#include "firmware/sim/chip/systick.h"

namespace fw {
namespace {

SysTickRegisters s_systick;
uint64_t s_systick_ticks = 0;

} // namespace

SysTickRegisters& qln_systick()
{
    if (s_systick.csr & SysTickRegisters::kEnable) {
        const uint32_t count = s_systick.cvr;
        // A reload value of 2 gives 2, 1, 0, 2.
        s_systick.cvr = count == 0 ? s_systick.rvr & SysTickRegisters::kCountMask : count - 1;
        ++s_systick_ticks;
    }
    return s_systick;
}

uint64_t SysTickCycles()
{
    return s_systick_ticks;
}

} // namespace fw
