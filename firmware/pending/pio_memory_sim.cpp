// Not built yet: the PIO and DMA blocks are plain memory.
#include "firmware/sim/sdk/dma.h"
#include "firmware/sim/sdk/pio.h"

// clang-format off
namespace fw {
void qln_dma_store(Register& target, uint32_t value) { target = value; }
PioRegisters& qln_pio_sync(int pio) { return pio_hw(pio); }
void qln_pio_put(int pio, unsigned sm, uint32_t word) { pio_hw(pio).txf[sm] = word; }
uint32_t qln_pio_get(int pio, unsigned sm) { return pio_hw(pio).rxf[sm]; }
void qln_pio_exec(int pio, unsigned sm, uint16_t instruction) { pio_hw(pio).sm[sm].instr = instruction; }
void qln_pio_clear_fifos(int, unsigned) {}
PioPins qln_pio_pins() { return {}; }
}
