// The programmable I/O blocks (0 to kPioBlocks - 1) and their four state machines, over the registers of pio_hw().
#pragma once

#include <cstdint>

#include "firmware/sim/chip/registers.h"

namespace fw {

// ---- Register accesses with side effects ----

// Runs the machines up to now, applies the strobes in CTRL and refreshes the registers.
PioRegisters& qln_pio_sync(int pio);
inline uint32_t qln_pio_fstat(int pio)
{
    return qln_pio_sync(pio).fstat;
}
inline uint32_t qln_pio_flevel(int pio)
{
    return qln_pio_sync(pio).flevel;
}
void qln_pio_put(int pio, unsigned sm, uint32_t word);
uint32_t qln_pio_get(int pio, unsigned sm);
void qln_pio_exec(int pio, unsigned sm, uint16_t instruction);
void qln_pio_clear_fifos(int pio, unsigned sm);

// The GPIOs that belong to emulated blocks, with the levels and directions that those give them. Any thread.
struct PioPins {
    uint64_t mask;
    uint64_t values;
    uint64_t directions;
};
PioPins qln_pio_pins();

// ---- State machines ----

inline void pio_sm_set_enabled(int pio, unsigned sm, bool on)
{
    hw_write_masked(qln_pio_sync(pio).ctrl, on << sm, 1u << sm);
    qln_pio_sync(pio);
}

inline void pio_sm_restart(int pio, unsigned sm)
{
    hw_set_bits(qln_pio_sync(pio).ctrl, 1u << (PioRegisters::kRestartShift + sm));
    qln_pio_sync(pio);
}

} // namespace fw
