/*
 * Channels are set up, stopped and released through qln_dma_store, because a plain assignment
 * would lack the side effects of a register write.
 */
#include "firmware/sim/sdk/dma.h"

#include "firmware/sim/sdk/time.h"

namespace fw {

void dma_channel_configure(unsigned channel, uint32_t control, uint32_t write_address, uint32_t read_address,
                           uint32_t count, bool start)
{
    DmaChannel& registers = dma_hw().ch[channel];
    qln_dma_store(registers.read_addr, read_address);
    qln_dma_store(registers.write_addr, write_address);
    qln_dma_store(registers.transfer_count, count);
    // The control word goes last, since storing it in ctrl_trig starts the channel with the
    // addresses and count just set. Through al1_ctrl it is stored without a start.
    qln_dma_store(start ? registers.ctrl_trig : registers.al1_ctrl, control);
}

void dma_channel_abort(unsigned channel)
{
    qln_dma_store(dma_hw().abort, 1u << channel);
    while (dma_channel_is_busy(channel))
        tight_loop_contents();
}

void dma_channel_cleanup(unsigned channel)
{
    // A channel that chains to itself chains to nothing.
    constexpr uint32_t kChainMask = 0xFu << DmaChannel::kChainToShift;
    Register& control = dma_hw().ch[channel].al1_ctrl;
    // Channel 3, for example, gets 3 in its chain field.
    qln_dma_store(control, (control & ~(kChainMask | DmaChannel::kEnable)) | channel << DmaChannel::kChainToShift);

    for (DmaRegisters::Line& line : dma_hw().irq)
        hw_clear_bits(line.inte, 1u << channel);
    dma_channel_abort(channel);
    // Cleared after the abort, so that a flag raised before the channel went idle does not remain.
    hw_clear_bits(dma_hw().intr, 1u << channel);
}

} // namespace fw
