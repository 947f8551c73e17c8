// The DMA emulator's calls from the other simulated blocks.
#pragma once

#include <cstdint>

namespace fw {

// From the PIO emulator after runs and state changes: moves what the PIO-paced channels can move.
void qln_dma_pio_service();

// From the 1 ms tick: the ADC's free-running conversions and the channel that they pace.
void qln_adc_dma_tick(uint64_t now_us);

} // namespace fw
