// The DMA controller and the ADC's free-running sampler.
//
// Only the transfers that the simulated chip can pace move data: those paced by an emulated PIO block, those paced by
// the ADC, and control blocks that reprogram such a channel. Addresses are used as they stand: the chip's memories and
// the firmware's own data lie below 4 GB, and a wild address faults the firmware thread, which reboots the core.
#include <algorithm>
#include <array>
#include <bit>

#include "firmware/sim/chip/dma_channels.h"
#include "firmware/sim/chip/registers.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/memory.h"
#include "firmware/sim/runtime/tick.h"
#include "firmware/sim/sdk/adc.h"
#include "firmware/sim/sdk/clocks.h"
#include "firmware/sim/sdk/dma.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sim/sdk/pio.h"

namespace fw {
namespace {

constexpr uint32_t kWindowBytes = 0x400;
constexpr uint32_t kChannelBytes = 64;
constexpr uint32_t kCountMask = 0x0FFFFFFF;
constexpr unsigned kUnpaced = 0x3F;
constexpr unsigned kAdcDreq = ForChip(48u, 36u);
constexpr int kMaxSamplesPerTick = 600;
constexpr uint64_t kLongestTickGapUs = 100'000;
// Chains of channels that finish at once could otherwise restart each other for ever.
constexpr int kMaxNesting = 32;

enum class Kind : char { Read = 'R', Write = 'W', Count = 'N', Control = 'C' };
// The register that each word of a channel's window holds; the last word of each row of four is a trigger.
constexpr char kWindowKinds[] = "RWNCCRWNCNRWCWNR";

// The first four fields are what was programmed; the current_ fields and remaining are the live
// transfer, copied from them by start. A chained restart therefore begins again from the
// programmed addresses and count.
struct Channel {
    uint32_t read = 0, write = 0, count = 0, ctrl = 0;
    bool busy = false;
    uint32_t current_read = 0, current_write = 0, remaining = 0;
};

constinit std::array<Channel, kDmaChannels> s_ch{};
constinit double s_adc_carry = 0;
constinit uint64_t s_adc_last_us = 0;
// Depth of start calls that are still running; start refuses to go beyond kMaxNesting.
constinit int s_nesting = 0;
// The busy channels that a PIO block paces, so that the service after each PIO step looks at no other.
constinit uint32_t s_pio_paced = 0;

uint32_t Field(uint32_t word, int shift, uint32_t mask)
{
    return word >> shift & mask;
}
unsigned Pacing(const Channel& c)
{
    return Field(c.ctrl, DmaChannel::kPacingShift, 0x3F);
}
unsigned ChainTo(const Channel& c)
{
    return Field(c.ctrl, DmaChannel::kChainToShift, 0xF);
}
uint32_t ItemSize(const Channel& c)
{
    // Size codes 0, 1 and 2 give 1, 2 and 4 bytes; code 3 is held to 4.
    return 1u << std::min(Field(c.ctrl, DmaChannel::kDataSizeShift, 3), 2u);
}
bool PacedByPio(const Channel& c)
{
    return qln_pio_dreq_ours(Pacing(c));
}
bool PacedByAdc(const Channel& c)
{
    return Pacing(c) == kAdcDreq;
}

// The channel whose window holds the address, or -1.
int WindowChannel(uint32_t address)
{
    // The subtraction is unsigned, so an address below the windows wraps to a huge offset and
    // fails the same test as one above them. Offset 0x84 lies in the window of channel 2.
    const uint32_t offset = address - static_cast<uint32_t>(sim_ahb);
    if (offset >= kWindowBytes || offset / kChannelBytes >= kDmaChannels)
        return -1;
    return static_cast<int>(offset / kChannelBytes);
}

// Copies a channel's state into all sixteen words of its register window, where the firmware reads
// it as plain memory, and keeps s_pio_paced in step. It must follow every change to busy or the
// programmed values, or the PIO service would miss the channel.
void mirror(int index)
{
    const Channel& c = s_ch[index];
    const uint32_t bit = 1u << index;
    s_pio_paced = c.busy && PacedByPio(c) ? s_pio_paced | bit : s_pio_paced & ~bit;
    const uint32_t values[] = {c.busy ? c.current_read : c.read, c.busy ? c.current_write : c.write,
                               c.busy ? c.remaining : c.count, c.busy ? c.ctrl | DmaChannel::kBusy : c.ctrl};
    Register* words = &dma_hw().ch[index].read_addr;
    for (int word = 0; word < 16; ++word) {
        switch (static_cast<Kind>(kWindowKinds[word])) {
        case Kind::Read: words[word] = values[0]; break;
        case Kind::Write: words[word] = values[1]; break;
        case Kind::Count: words[word] = values[2]; break;
        case Kind::Control: words[word] = values[3]; break;
        }
    }
}

void start(int index);

void RaiseInterrupt(int index)
{
    // The raw flag is set even if no line listens. A handler runs at once, inside this call, and
    // finds its bit in ints already set.
    const uint32_t bit = 1u << index;
    hw_set_bits(dma_hw().intr, bit);
    const int lines[] = {DMA_IRQ_0, DMA_IRQ_1};
    for (int line = 0; line < 2; ++line) {
        DmaRegisters::Line& registers = dma_hw().irq[line];
        if (!(registers.inte & bit) || !irq_is_enabled(lines[line]))
            continue;
        if (const IrqHandler handler = irq_get_exclusive_handler(lines[line])) {
            hw_set_bits(registers.ints, bit);
            handler();
        }
    }
}

void finish(int index)
{
    // The channel is idle before its chain starts, so the chain may lead back to it. The chained
    // channel starts before the interrupt is raised, so the handler sees it already under way.
    Channel& c = s_ch[index];
    c.busy = false;
    mirror(index);
    const unsigned chain = ChainTo(c);
    // A channel that names itself as its chain target has no chain.
    if (chain != static_cast<unsigned>(index) && chain < kDmaChannels)
        start(static_cast<int>(chain));
    if (!(c.ctrl & DmaChannel::kIrqQuiet))
        RaiseInterrupt(index);
}

// Where the store lands in the channel windows: a register's programmed value, then maybe a start.
void StoreInWindow(int index, uint32_t word, uint32_t value)
{
    Channel& c = s_ch[index];
    switch (static_cast<Kind>(kWindowKinds[word])) {
    case Kind::Read: c.read = value; break;
    case Kind::Write: c.write = value; break;
    case Kind::Count: c.count = value; break;
    case Kind::Control: c.ctrl = value & ~DmaChannel::kBusy; break;
    }
    mirror(index);
    // Words 3, 7, 11 and 15 are triggers: a store to word 7 sets the count and starts the channel.
    // While the channel is busy the value is kept for the next start, and the running transfer
    // goes on.
    if (word % 4 == 3 && !c.busy)
        start(index);
}

bool IsControlBlock(const Channel& c)
{
    // The target's pacing is read from its present control word, so it must be programmed before
    // the control block starts. A channel that writes into its own window does not count.
    const int target = WindowChannel(c.write);
    if (target < 0 || &s_ch[target] == &c)
        return false;
    return PacedByAdc(s_ch[target]) || PacedByPio(s_ch[target]);
}

void RunControlBlock(int index)
{
    // Nothing paces a control block, so it runs to its end here. A word stored in a trigger
    // register starts the target inside the loop, and an interrupt handler run from there may
    // abort this channel, hence the repeated test of busy.
    Channel& c = s_ch[index];
    while (c.busy && c.remaining > 0) {
        const uint32_t word = *PointerTo<volatile uint32_t>(c.current_read);
        if (const int target = WindowChannel(c.current_write); target >= 0) {
            // For a write address 0xBC past the base, the target is channel 2 and the offset in
            // its window is 0x3C, which is word 15: the read address with a trigger.
            const uint32_t offset = c.current_write - static_cast<uint32_t>(sim_ahb) - target * kChannelBytes;
            StoreInWindow(target, offset / 4 % 16, word);
        }
        if (c.ctrl & DmaChannel::kIncrementRead)
            c.current_read += 4;
        if (c.ctrl & DmaChannel::kIncrementWrite)
            c.current_write += 4;
        --c.remaining;
    }
    if (c.busy)
        finish(index);
}

void start(int index)
{
    // Takes the live copy of the programmed values and marks the channel busy. A channel that is
    // neither paced by the PIO or ADC nor a control block stays idle, without an error.
    Channel& c = s_ch[index];
    if (!(c.ctrl & DmaChannel::kEnable) || s_nesting >= kMaxNesting)
        return;
    const bool paced = PacedByAdc(c) || PacedByPio(c);
    const bool control = Pacing(c) == kUnpaced && IsControlBlock(c);
    if (!paced && !control)
        return;
    ++s_nesting;
    c.busy = true;
    c.current_read = c.read;
    c.current_write = c.write;
    c.remaining = c.count & kCountMask;
    mirror(index);
    // A paced channel with a zero count must finish here, because DeliverSample passes over
    // channels with nothing remaining.
    if (control)
        RunControlBlock(index);
    else if (c.remaining == 0)
        finish(index);
    --s_nesting;
}

void Abort(uint32_t mask)
{
    // An aborted channel neither chains nor interrupts. Its window goes back to the programmed
    // values, and the abort register is cleared to show that the stop is complete.
    for (int index = 0; index < kDmaChannels; ++index) {
        if ((mask >> index & 1) && s_ch[index].busy) {
            s_ch[index].busy = false;
            mirror(index);
        }
    }
    dma_hw().abort = 0;
}

uint32_t Advance(uint32_t address, uint32_t size, const Channel& c, bool ring_here)
{
    const uint32_t ring = Field(c.ctrl, DmaChannel::kRingSizeShift, 0xF);
    const uint32_t next = address + size;
    if (ring == 0 || !ring_here)
        return next;
    // The ring is 2 to the power of its size field in bytes, and only the bits below that move.
    // With field 4, address 0x100C and size 4, the next address is 0x1000, not 0x1010.
    const uint32_t span = (1u << ring) - 1;
    return (address & ~span) | (next & span);
}

void Load(uint32_t address, uint32_t size, uint32_t value)
{
    if (size == 1)
        *PointerTo<volatile uint8_t>(address) = static_cast<uint8_t>(value);
    else if (size == 2)
        *PointerTo<volatile uint16_t>(address) = static_cast<uint16_t>(value);
    else
        *PointerTo<volatile uint32_t>(address) = value;
}

uint32_t Fetch(uint32_t address, uint32_t size)
{
    // A narrow item is repeated across the word, so the byte 0x5A becomes 0x5A5A5A5A and can be
    // taken from either end of it.
    if (size == 1)
        return *PointerTo<volatile uint8_t>(address) * 0x01010101u;
    if (size == 2)
        return *PointerTo<volatile uint16_t>(address) * 0x00010001u;
    return *PointerTo<volatile uint32_t>(address);
}

// One item of a paced channel: the write side, then the bookkeeping. False when the channel has stopped.
bool MoveItem(int index, uint32_t word_in)
{
    Channel& c = s_ch[index];
    const uint32_t size = ItemSize(c);
    const bool ring_on_write = c.ctrl & DmaChannel::kRingOnWrite;
    Load(c.current_write, size, word_in);
    if (c.ctrl & DmaChannel::kIncrementWrite)
        c.current_write = Advance(c.current_write, size, c, ring_on_write);
    // The caller calls finish when this reaches zero.
    --c.remaining;
    return c.busy;
}

void ServicePioChannel(int index)
{
    Channel& c = s_ch[index];
    const unsigned dreq = Pacing(c);
    const uint32_t size = ItemSize(c);
    // Each PIO block numbers four transmit requests and then four receive requests, so bit 2 tells
    // them apart: 5 receives, 9 transmits.
    const bool rx = dreq & 4;
    // Moves items until the FIFO has no more data or room, the count runs out or the channel
    // stops; what remains waits for the next service.
    while (c.busy && c.remaining > 0 && qln_pio_dreq_ready(dreq)) {
        if (rx) {
            MoveItem(index, qln_pio_dreq_get(dreq));
            continue;
        }
        qln_pio_dreq_put(dreq, Fetch(c.current_read, size));
        if (c.ctrl & DmaChannel::kIncrementRead)
            c.current_read = Advance(c.current_read, size, c, !(c.ctrl & DmaChannel::kRingOnWrite));
        --c.remaining;
    }
    if (!c.busy)
        return;
    if (c.remaining == 0)
        finish(index);
    else
        mirror(index);
}

// One conversion of the free-running sampler, and its round-robin step.
uint16_t Convert()
{
    AdcRegisters& adc = adc_hw();
    const unsigned input = (adc.cs & AdcRegisters::kInputMask) >> AdcRegisters::kInputShift;
    const uint16_t value = qln_adc_value(input);
    adc.result = value;
    const uint32_t robin = (adc.cs & AdcRegisters::kRoundRobinMask) >> AdcRegisters::kRoundRobinShift;
    if (robin != 0) {
        // The search begins after the present input and wraps, so with bits 0 and 2 set the inputs
        // alternate 0, 2, 0. If only the present input is set, it comes round to itself.
        unsigned next = input;
        for (int tries = 0; tries < kAdcChannels; ++tries) {
            next = (next + 1) % kAdcChannels;
            if (robin >> next & 1)
                break;
        }
        hw_write_masked(adc.cs, next << AdcRegisters::kInputShift, AdcRegisters::kInputMask);
    }
    return value;
}

void DeliverSample(uint16_t value)
{
    AdcRegisters& adc = adc_hw();
    // Drops the low four bits of the 12-bit sample so that it fits a byte: 0xFFF becomes 0xFF.
    if (adc.fcs & AdcRegisters::kFifoShift)
        value >>= 4;
    if (adc.fcs & AdcRegisters::kFifoDreqEnable) {
        for (int index = 0; index < kDmaChannels; ++index) {
            Channel& c = s_ch[index];
            if (!c.busy || !PacedByAdc(c) || c.remaining == 0)
                continue;
            MoveItem(index, value);
            if (c.remaining == 0)
                finish(index);
            else
                mirror(index);
            // One sample goes to one channel, the lowest-numbered one that is waiting.
            return;
        }
    }
    // No FIFO contents are kept here, so a sample that no channel takes counts as an overflow at
    // once.
    hw_set_bits(adc.fcs, AdcRegisters::kFifoOverflow);
}

int SamplesDue(uint64_t now_us)
{
    const uint64_t gap = now_us - s_adc_last_us;
    // The first tick and a very long gap count as one normal period, so a pause brings no burst of
    // samples.
    const uint64_t elapsed = s_adc_last_us == 0 || gap > kLongestTickGapUs ? kTickPeriodUs : gap;
    s_adc_last_us = now_us;
    // The integer part is given all the bits above the fraction, so that slow rates are not cut to 16 bits.
    const uint32_t div = adc_hw().div;
    // A conversion takes the divider plus one clock cycles, but at least 96. An integer part of
    // 479 gives 480 cycles, which at 48 MHz is 100 samples a millisecond.
    const double divider = std::max(96.0, (div >> 8) + (div & 0xFF) / 256.0 + 1);
    const double due = clock_get_hz(clk_adc) / divider * static_cast<double>(elapsed) / 1e6 + s_adc_carry;
    // The fraction carries over to the next tick: 2.75 due gives 2 samples now and 0.75 later.
    // Whole samples above the limit for a tick are dropped, not carried.
    const int whole = static_cast<int>(due);
    s_adc_carry = due - whole;
    return std::min(whole, kMaxSamplesPerTick);
}

void AdcTick(uint64_t now_us)
{
    qln_adc_dma_tick(now_us);
}

const TickStep kAdcStep{TickStage::AdcDma, AdcTick};

} // namespace

void qln_dma_store(Register& target, uint32_t value)
{
    host_irq_disable();
    // The address decides what the store does: program a channel window, start several channels,
    // abort some, or simply write the register.
    const uint32_t address = AddressOf(&target);
    if (const int index = WindowChannel(address); index >= 0)
        StoreInWindow(index, (address - static_cast<uint32_t>(sim_ahb)) % kChannelBytes / 4, value);
    else if (&target == &dma_hw().multi_channel_trigger)
        for (int index = 0; index < kDmaChannels; ++index) {
            if ((value >> index & 1) && !s_ch[index].busy)
                start(index);
        }
    else if (&target == &dma_hw().abort)
        Abort(value);
    else
        target = value;
    host_irq_enable();
}

void qln_dma_pio_service()
{
    // Walks a copy of the mask from the lowest set bit. Finishing one channel can stop another, so
    // each is tested again; one that starts meanwhile may wait for the next service.
    for (uint32_t channels = s_pio_paced; channels != 0; channels &= channels - 1) {
        const int index = std::countr_zero(channels);
        if (s_ch[index].busy && PacedByPio(s_ch[index]))
            ServicePioChannel(index);
    }
}

void qln_adc_dma_tick(uint64_t now_us)
{
    // Catches an abort written straight to the register instead of through qln_dma_store.
    if (const uint32_t aborting = dma_hw().abort)
        Abort(aborting);
    constexpr uint32_t kRunning = AdcRegisters::kEnable | AdcRegisters::kStartMany;
    if ((adc_hw().cs & kRunning) != kRunning) {
        s_adc_carry = 0;
        // Keeps the clock current while the sampler is off, so that the idle time is not sampled
        // when it starts.
        s_adc_last_us = now_us;
        return;
    }
    const int samples = SamplesDue(now_us);
    // An interrupt handler that runs from DeliverSample may stop the sampler, so the flag is read
    // again before each conversion.
    for (int i = 0; i < samples && (adc_hw().cs & AdcRegisters::kStartMany); ++i) {
        const uint16_t value = Convert();
        // Without the FIFO a conversion still updates the result register and the round-robin
        // input.
        if (adc_hw().fcs & AdcRegisters::kFifoEnable)
            DeliverSample(value);
    }
}

} // namespace fw
