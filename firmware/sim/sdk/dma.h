// The DMA controller, over the registers of dma_hw().
#pragma once

#include <cstdint>

#include "firmware/sim/chip/registers.h"

namespace fw {

// A store into the DMA block, with its side effect: a start, an abort, or the update of a register's other views.
void qln_dma_store(Register& target, uint32_t value);

// The addresses are the 32-bit ones that the channel holds (AddressOf in runtime/memory.h).
void dma_channel_configure(unsigned channel, uint32_t control, uint32_t write_address, uint32_t read_address,
                           uint32_t count, bool start);
inline bool dma_channel_is_busy(unsigned channel)
{
    return dma_hw().ch[channel].al1_ctrl & DmaChannel::kBusy;
}
// Stops the channel and waits until it is idle.
void dma_channel_abort(unsigned channel);
// The same, and takes it off every chain and interrupt.
void dma_channel_cleanup(unsigned channel);

} // namespace fw
