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
void qln_pio_irq_clear(int pio, uint32_t mask);
void qln_pio_fdebug_clear(int pio, uint32_t mask);
// Pad outputs, or with `directions` pad directions, under the mask; pin n of the block's window is bit n.
void qln_pio_set_pins(int pio, uint32_t values, uint32_t mask, bool directions);
// Every millisecond, from the tick.
void qln_pio_tick();

// DMA pacing. A DREQ is block x 8 + state machine, + 4 for the RX FIFO.
bool qln_pio_dreq_ours(unsigned dreq); // the block is emulated
bool qln_pio_dreq_ready(unsigned dreq);
void qln_pio_dreq_put(unsigned dreq, uint32_t word);
uint32_t qln_pio_dreq_get(unsigned dreq);

// The blocks left to programs: 1 while the emulator runs the block. A driver that takes a block clears its flag.
extern uint8_t PIO0;
extern uint8_t PIO1;
extern uint8_t PIO2;
bool PioBlockIsFree(int block);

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

// ---- Programs ----

struct pio_program {
    const uint16_t* instructions;
    uint8_t length;
    int8_t origin; // -1: anywhere
};

inline bool pio_can_add_program(int /*pio*/, const pio_program* /*program*/)
{
    return true;
}
// The offset where the program now lies, or -1 when it does not fit.
int pio_add_program(int pio, const pio_program* program);
void pio_remove_program(int pio, const pio_program* program, unsigned offset);
// Every slot free, and slot n a jump to itself.
void pio_clear_instruction_memory(int pio);

void pio_sm_claim(int pio, unsigned sm);
void pio_sm_unclaim(int pio, unsigned sm);
bool pio_sm_is_claimed(int pio, unsigned sm);

// The state machine's registers, as the SDK's configuration builds them.
struct pio_sm_config {
    uint32_t clkdiv;
    uint32_t execctrl;
    uint32_t shiftctrl;
    uint32_t pinctrl;
};
pio_sm_config pio_get_default_sm_config();

void pio_set_gpio_base(int pio, unsigned base);
// Null `config` takes the reset values.
void pio_sm_init(int pio, unsigned sm, unsigned initial_pc, const pio_sm_config* config);
// -5 when the run of pins leaves the block's window.
int pio_sm_set_consecutive_pindirs(int pio, unsigned sm, unsigned base, unsigned count, bool out);
void pio_sm_put_blocking(int pio, unsigned sm, uint32_t word);

} // namespace fw
