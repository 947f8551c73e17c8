// Feeding a state machine from a list of equal memory lines, one after the other and then from the first again: a DMA
// channel sends a line into the TX FIFO, and its completion interrupt starts the next. The VGA output uses it.
#pragma once

#include <cstdint>

#include "firmware/sim/chip/registers.h"

namespace fw {

// `lines` holds the 32-bit addresses of `count` lines of `words` words each, and must outlive the feeding.
DmaChannel& setup_dma_pio_lines(int pio, unsigned sm, unsigned channel, const uint32_t* lines, int count, int words);

// The handler of DMA interrupt 0 while lines are fed. Tick thread.
void dma_line_complete_irq();

} // namespace fw
