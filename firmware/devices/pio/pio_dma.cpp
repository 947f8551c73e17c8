/*
 * Runs DMA transfers between BASIC integer arrays and the PIO FIFOs, and tells the interrupt
 * dispatcher which BASIC routine is due. Each direction has a data channel and a second channel
 * that restarts it when a transfer is continuous. StartTransfer checks all arguments before it
 * records the routine and sets up the channels, then starts the DMA ahead of the state machine.
 * Completion is found by polling: an armed direction whose data channel is no longer busy reports
 * its routine once. The FIFO routines are kept apart from this, in tables indexed by state machine
 * and block.
 */
#include "firmware/devices/pio/pio_dma.h"

#include <array>
#include <bit>

#include "firmware/devices/pins/external_io.h"
#include "firmware/devices/pio/pio_blocks.h"
#include "firmware/interpreter/array_arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/lent_storage.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/runtime/memory.h"
#include "firmware/sim/sdk/dma.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/pio.h"

namespace fw {
namespace {

constexpr int kMachines = kPioBlocks * kPioMachines;

struct Direction {
    unsigned channel;  // moves the data
    unsigned rearming; // of continuous transfers: points the first at the array again and restarts it
    bool rx;
};
constexpr unsigned dma_tx_chan = 4;
constexpr unsigned dma_tx_chan2 = 5;
constexpr unsigned dma_rx_chan = 8;
constexpr unsigned dma_rx_chan2 = 9;
constexpr Direction kRx{dma_rx_chan, dma_rx_chan2, true};
constexpr Direction kTx{dma_tx_chan, dma_tx_chan2, false};

constexpr uint32_t kEndless = 0xFFFFFFFF;
// On the RP2350 the top four bits of a transfer count select a mode, so plain counts end here and
// only the all-ones value is accepted above it.
constexpr uint32_t kLargestCount = 0x0FFFFFFF;
// The widest address wrap a channel can do is 32768 bytes, which is 8192 items of 32 bits or 32768
// items of 8 bits.
constexpr uint32_t kLargestRingBytes = 1u << 15;
constexpr unsigned kUnpaced = 0x3F;

// The routine stays set after its transfer has ended. Only the armed flag below says whether an
// end is still to be reported.
InterruptRoutine DMAinterruptRX = nullptr;
InterruptRoutine DMAinterruptTX = nullptr;
bool rx_armed = false; // a transfer with a routine is running, and its end is still to be reported
bool tx_armed = false;
std::array<InterruptRoutine, kMachines> pioRXinterrupts{};
std::array<InterruptRoutine, kMachines> pioTXinterrupts{};
// True while at least one entry of the two tables is set, so that polling can skip the scan
// otherwise.
bool piointerrupt = false;

// The channels copy these addresses, so they are 32-bit cells of the firmware's data, never pointers.
uint32_t dma_rx_array = 0;
uint32_t dma_tx_array = 0;
// The block and state machine of the last transfer of each direction.
int dma_rx_pio = 0, dma_rx_sm = 0;
int dma_tx_pio = 0, dma_tx_sm = 0;

InterruptRoutine& RoutineOf(const Direction& d)
{
    return d.rx ? DMAinterruptRX : DMAinterruptTX;
}
bool& ArmedOf(const Direction& d)
{
    return d.rx ? rx_armed : tx_armed;
}

void AbortDirection(const Direction& d)
{
    dma_channel_abort(d.channel);
    dma_channel_abort(d.rearming);
    ArmedOf(d) = false;
    RoutineOf(d) = nullptr;
}

// Exact only for powers of two, because it counts the trailing zero bits: 256 gives 8, but 48
// would give 4.
unsigned Log2(uint32_t value)
{
    return static_cast<unsigned>(std::countr_zero(value));
}

// The size field holds the logarithm: 1, 2 and 4 bytes become 0, 1 and 2.
uint32_t SizeCode(uint32_t bytes)
{
    return Log2(bytes) << DmaChannel::kDataSizeShift;
}

// PIO DMA RX|TX OFF, or pio, sm, count, array%() [, interrupt [, size [, ring]]]
void StartTransfer(Text text, const Direction& d)
{
    if (checkstring(text, "OFF")) {
        AbortDirection(d);
        return;
    }
    // The old transfer is stopped before the new arguments are read, so it stays stopped even if
    // one of them raises an error. A routine left over from a finished transfer is cleared here
    // too.
    if (dma_channel_is_busy(d.channel) || RoutineOf(d))
        AbortDirection(d);

    const Arguments args(text, 7);
    if (args.size() < 4 || !args.Has(3))
        SyntaxError();
    const int pio = PioBlockArgument(args, 0);
    const auto sm = static_cast<unsigned>(args.Int(1, 0, kPioMachines - 1));
    const auto count = static_cast<uint32_t>(args.Int(2, 0, 0xFFFFFFFF));
    if (kEdition.is_rp2350 && count > kLargestCount && count != kEndless)
        error("Count must be up to @H\\, or @H\\", '&', kLargestCount, '&', kEndless);
    const bool continuous = count == 0;

    const IntegerArray array = parseintegerarray(args[3], {.argument = 4, .writable = d.rx});
    // The channel goes on using the array after this statement has returned, so the storage must
    // not vanish with a local scope.
    RequireGlobal(array.bytes);
    const uint32_t address = AddressOf(array.bytes);
    // An array element has 8 bytes whatever the transfer size, and items are packed: 10 elements
    // hold 20 items of 32 bits.
    const auto array_bytes = static_cast<uint64_t>(array.count) * 8;

    InterruptRoutine routine = nullptr;
    if (args.Has(4)) {
        // A count of 0 restarts without end, so there would be no completion to report.
        if (continuous)
            error(d.rx ? "Interrupt incopmpatible with continuous running"
                       : "Interrupt incompatible with continuous running");
        routine = GetIntAddress(args[4]);
    }
    const int64_t bits = args.IntOr(5, 32);
    if (bits != 8 && bits != 16 && bits != 32)
        error("Invalid transfer size");
    const auto item = static_cast<uint32_t>(bits / 8);

    const int64_t ring = args.IntOr(6, 0);
    if (d.rx && args.Has(6) && (ring < 1 || ring > 32768 || !std::has_single_bit(static_cast<uint64_t>(ring))))
        error("Not power of 2");
    // Transmit has its own ring rules: a continuous one must name a ring size, while a counted one
    // may only repeat its count. A continuous receive may leave the ring out and then uses the
    // whole array.
    if (!d.rx) {
        if (continuous && args.Has(6) && (ring < 1 || !std::has_single_bit(static_cast<uint64_t>(ring))))
            error("Size must be power of 2 for ring buffer mode");
        if (!continuous && ring != 0 && ring != count)
            error("Incompatible transfer size");
        if (continuous && ring == 0)
            error("Must specify transfer count or size");
    }
    const auto ring_bytes = static_cast<uint64_t>(ring) * item;
    if (ring != 0) {
        // The hardware wraps by changing only the low address bits, so the buffer must start at a
        // multiple of its size. A ring of 64 items of 32 bits needs a 256-byte boundary.
        if (address % ring_bytes != 0)
            error("Data alignment error");
        if (array_bytes < ring_bytes)
            StandardError(Err::ArraySize);
        if (ring_bytes > kLargestRingBytes)
            error("Not power of 2");
    } else if (!continuous && static_cast<uint64_t>(count) * item > array_bytes) {
        // Without a ring nothing wraps, so every item must land inside the array.
        StandardError(Err::ArraySize);
    }

    RoutineOf(d) = routine;
    ArmedOf(d) = routine != nullptr;
    if (routine)
        StartPollingInterrupts();

    // A continuous transfer moves one pass at a time: the ring, or else the whole array, so 10
    // elements with 16-bit items make 40. The rearming channel then starts the next pass.
    const uint32_t items = continuous ? static_cast<uint32_t>(ring != 0 ? ring : array_bytes / item) : count;
    // Each block has eight request numbers, four for transmit and then four for receive. Block 1,
    // machine 2, receiving gives 8 + 4 + 2 = 14.
    const unsigned dreq = static_cast<unsigned>(pio) * 8 + (d.rx ? 4 : 0) + sm;
    // A channel that chains to itself does not chain at all, which is how a counted transfer ends
    // after one pass.
    uint32_t control = DmaChannel::kEnable | SizeCode(item) | dreq << DmaChannel::kPacingShift |
                       (continuous ? d.rearming : d.channel) << DmaChannel::kChainToShift;
    // Only the address on the array's side advances; the FIFO's register stays put.
    control |= d.rx ? DmaChannel::kIncrementWrite : DmaChannel::kIncrementRead;
    if (ring != 0)
        control |= Log2(static_cast<uint32_t>(ring_bytes)) << DmaChannel::kRingSizeShift |
                   (d.rx ? DmaChannel::kRingOnWrite : 0);

    const uint32_t fifo = AddressOf(d.rx ? &pio_hw(pio).rxf[sm] : &pio_hw(pio).txf[sm]);
    uint32_t& cell = d.rx ? dma_rx_array : dma_tx_array;
    cell = address;
    (d.rx ? dma_rx_pio : dma_tx_pio) = pio;
    (d.rx ? dma_rx_sm : dma_tx_sm) = static_cast<int>(sm);
    // Nothing starts yet, because the rearming channel must be ready before the data channel can
    // chain to it.
    dma_channel_configure(d.channel, control, d.rx ? address : fifo, d.rx ? fifo : address, items, false);
    if (continuous) {
        DmaChannel& first = dma_hw().ch[d.channel];
        const uint32_t rearm = DmaChannel::kEnable | SizeCode(4) | kUnpaced << DmaChannel::kPacingShift |
                               d.rearming << DmaChannel::kChainToShift;
        // Writing this alias sets the array address and starts the data channel in one step. The
        // rearming channel copies the one word in the cell there, and its own addresses do not
        // advance, so it can do so after every pass.
        const uint32_t target = AddressOf(d.rx ? &first.al2_write_addr_trig : &first.al3_read_addr_trig);
        dma_channel_configure(d.rearming, rearm, target, AddressOf(&cell), 1, false);
    }
    // The DMA runs before the machine is enabled, so it is already waiting when the FIFO first
    // asks for service.
    qln_dma_store(dma_hw().multi_channel_trigger, 1u << d.channel);
    hw_set_bits(qln_pio_sync(pio).ctrl, 1u << (PioRegisters::kRestartShift + sm));
    pio_sm_set_enabled(pio, sm, true);
}

// The heap that the transfers write is about to be wiped, so they stop before the routines are forgotten.
void ResetPioTransfers()
{
    AbortDirection(kRx);
    AbortDirection(kTx);
    pioRXinterrupts.fill(nullptr);
    pioTXinterrupts.fill(nullptr);
    piointerrupt = false;
    DMAinterruptRX = DMAinterruptTX = nullptr;
    rx_armed = tx_armed = false;
}

const IoResetStep kReset{IoResetStage::Interrupts, ResetPioTransfers};

// What a transfer sends is only read, but what it receives lands in the array while it runs.
const StorageUser kStorage{StorageUserKind::PioDma, [](const StorageRange& range, const char*& user) {
    // Between two passes only the rearming channel may be busy, so both have to be checked.
    const bool receiving = dma_channel_is_busy(kRx.channel) || dma_channel_is_busy(kRx.rearming);
    if (receiving && range.Holds(PointerTo(dma_rx_array)))
        user = "PIO DMA";
}};

InterruptRoutine TransferEnded(const Direction& d)
{
    if (!ArmedOf(d) || dma_channel_is_busy(d.channel))
        return nullptr;
    // Disarming first makes the end count once, while the routine itself stays recorded.
    ArmedOf(d) = false;
    return RoutineOf(d);
}

} // namespace

void PioDmaRx(Text text)
{
    StartTransfer(text, kRx);
}

void PioDmaTx(Text text)
{
    StartTransfer(text, kTx);
}

// PIO INTERRUPT pio, sm, rxroutine [, txroutine]
void PioInterrupt(Text text)
{
    const Arguments args(text, 4);
    // Items include the commas: three arguments make 5 and four make 7, so an even number means a
    // dangling comma.
    if (args.items() < 5 || args.items() % 2 == 0)
        SyntaxError();
    const int pio = PioBlockArgument(args, 0);
    const auto sm = static_cast<int>(args.Int(1, 0, kPioMachines - 1));
    // PioInterruptDue undoes this with a remainder and a division. With three blocks, machine 2 of
    // block 1 has index 7, and 7 % 3 = 1, 7 / 3 = 2.
    const int index = sm * kPioBlocks + pio;
    const auto attach = [&](int n, InterruptRoutine& routine) {
        // An omitted routine keeps the one attached before, while 0 detaches it.
        if (!args.Has(n))
            return;
        routine = args.Is(n, "0") || *args[n] == '0' ? nullptr : GetIntAddress(args[n]);
    };
    attach(2, pioRXinterrupts[index]);
    if (args.size() > 3)
        attach(3, pioTXinterrupts[index]);
    // Worked out afresh from both tables, since this call may have detached the last routine.
    piointerrupt = false;
    for (int i = 0; i < kMachines; ++i)
        piointerrupt |= pioRXinterrupts[i] || pioTXinterrupts[i];
    if (piointerrupt)
        StartPollingInterrupts();
}

// The FIFO conditions are levels, not events: a routine is returned again on each poll while its
// condition holds. The lowest index wins, and receive comes before transmit on the same machine.
InterruptRoutine PioInterruptDue()
{
    if (piointerrupt) {
        for (int i = 0; i < kMachines; ++i) {
            const int block = i % kPioBlocks;
            const int sm = i / kPioBlocks;
            if (!pioRXinterrupts[i] && !pioTXinterrupts[i])
                continue;
            // Each machine has a byte of levels, transmit in the low four bits and receive in the
            // high four. For machine 2 the receive level is in bits 20 to 23.
            const uint32_t levels = qln_pio_flevel(block) >> (8 * sm);
            if (pioRXinterrupts[i] && (levels >> 4 & 0xF) != 0)
                return pioRXinterrupts[i];
            // Bits 16 to 19 are the transmit-full flags, so the routine is due as soon as there is
            // room for a word, not only when the FIFO is empty.
            if (pioTXinterrupts[i] && !(qln_pio_fstat(block) >> (16 + sm) & 1))
                return pioTXinterrupts[i];
        }
    }
    if (const InterruptRoutine routine = TransferEnded(kRx))
        return routine;
    return TransferEnded(kTx);
}

bool PioInterruptPolled()
{
    return piointerrupt || rx_armed || tx_armed;
}

bool PioRxDmaBusy()
{
    return dma_channel_is_busy(kRx.channel);
}
bool PioTxDmaBusy()
{
    return dma_channel_is_busy(kTx.channel);
}
// This is the raw memory address the channel writes next, not an index into the array.
uint32_t PioRxDmaPointer()
{
    return dma_hw().ch[kRx.channel].write_addr;
}
uint32_t PioTxDmaPointer()
{
    return dma_hw().ch[kTx.channel].read_addr;
}

void AbortPioDma()
{
    AbortDirection(kRx);
    AbortDirection(kTx);
}

bool UserPIOActive()
{
    for (int block = 0; block < kPioBlocks; ++block) {
        // The low four bits of ctrl are the enable bits of the block's state machines.
        if (PioBlockIsFree(block) && (qln_pio_sync(block).ctrl & 0xF))
            return true;
    }
    return false;
}

uint64_t GpiosOfAudioPio()
{
    uint64_t mask = 0;
    // Only the RP2350 has a third PIO block; on other chips the mask stays 0.
    if constexpr (kEdition.is_rp2350) {
        for (unsigned gpio = 0; gpio < kMaxGpios; ++gpio) {
            if (gpio_get_function(gpio) == GpioFunction::Pio2)
                mask |= uint64_t{1} << gpio;
        }
    }
    return mask;
}

} // namespace fw
