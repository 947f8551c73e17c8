#include "firmware/devices/pio/dma_lines.h"

#include "firmware/sim/runtime/memory.h"
#include "firmware/sim/sdk/dma.h"
#include "firmware/sim/sdk/irq.h"

namespace fw {
namespace {

constexpr uint32_t kHighPriority = 1 << 1;
constexpr uint32_t kWords = 2 << DmaChannel::kDataSizeShift;
constexpr int kPioDreqsPerBlock = 8;

constinit unsigned line_channel = 0;
constinit const uint32_t* line_table = nullptr;
constinit int line_count = 0;
constinit volatile int line_index = 0;

} // namespace

DmaChannel& setup_dma_pio_lines(int pio, unsigned sm, unsigned channel, const uint32_t* lines, int count, int words)
{
    line_index = 0;
    line_count = count;
    line_table = lines;
    line_channel = channel;
    // Chained to itself, which is no chain: the interrupt starts each line.
    const uint32_t control = DmaChannel::kEnable | kHighPriority | kWords | DmaChannel::kIncrementRead |
                             static_cast<uint32_t>(pio * kPioDreqsPerBlock + sm) << DmaChannel::kPacingShift |
                             channel << DmaChannel::kChainToShift;
    // Prepared but not started, so that the interrupt is ready before the first line can finish.
    dma_channel_configure(channel, control, AddressOf(&pio_hw(pio).txf[sm]), lines[0], static_cast<uint32_t>(words),
                          false);
    hw_set_bits(dma_hw().irq[0].inte, 1u << channel);
    irq_set_exclusive_handler(DMA_IRQ_0, dma_line_complete_irq);
    irq_set_enabled(DMA_IRQ_0, true);
    DmaChannel& registers = dma_hw().ch[channel];
    qln_dma_store(registers.al3_read_addr_trig, lines[0]);
    return registers;
}

void dma_line_complete_irq()
{
    // Cleared before the next start, so that the clearing cannot swallow the next line's
    // completion.
    hw_clear_bits(dma_hw().intr, 1u << line_channel);
    line_index = (line_index + 1) % line_count;
    qln_dma_store(dma_hw().ch[line_channel].al3_read_addr_trig, line_table[line_index]);
}

} // namespace fw
