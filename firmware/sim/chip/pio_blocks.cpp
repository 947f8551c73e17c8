// The programmable I/O blocks: a cycle-counting interpreter of the state machines of the blocks left to programs.
//
// Machines are not stepped cycle by cycle. Each has the time, in system-clock cycles, of its next instruction; the
// machine with the earliest time runs next, a delay is spent in one step, and a machine that stalls sleeps until a
// FIFO, an IRQ flag or a pin changes, or the next tick. The registers are an image that every operation refreshes.
#include <algorithm>
#include <array>
#include <bit>
#include <type_traits>

#include "common/pio/instruction.h"
#include "firmware/sim/chip/dma_channels.h"
#include "firmware/sim/chip/pin_levels.h"
#include "firmware/sim/chip/pio_state.h"
#include "firmware/sim/chip/registers.h"
#include "firmware/sim/chip/sio.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/tick.h"
#include "firmware/sim/sdk/clocks.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/pio.h"
#include "firmware/sim/sdk/time.h"

namespace fw {

// Which blocks programs may use, by edition; a driver that takes a block for itself clears its flag.
constinit uint8_t PIO0 = kEdition.has_vga ? 0 : 1;
constinit uint8_t PIO1 = kEdition.is_rp2350 || !kEdition.has_network ? 1 : 0;
constinit uint8_t PIO2 = kEdition.is_rp2350 && !kEdition.has_network ? 1 : 0;

bool PioBlockIsFree(int block)
{
    return (block == 0 ? PIO0 : block == 1 ? PIO1 : PIO2) != 0;
}

namespace {

namespace pio = common::pio;
using namespace pio_state;

constexpr int kStepBudget = 20'000;
constexpr double kLongestCatchUpNs = 100'000'000;
// A board's interpreter takes longer than this between two statements, so a word that a machine pushes within it of a
// read is there to read.
constexpr double kReadWindowUs = 10;

// CTRL
constexpr uint32_t kStrobes = 0xFF0;
// EXECCTRL
constexpr uint32_t kExecStalled = 1u << 31;
constexpr uint32_t kSideEnable = 1u << 30;
constexpr uint32_t kSidePindir = 1u << 29;

constinit double s_now = 0;
constinit double s_real = 0;
constinit double s_last_ns = 0;
constinit std::array<uint64_t, kPioBlocks> s_fmask{};
// Whether some machine may be waiting; saves a walk over all of them after every change.
constinit bool s_any_waiting = false;

bool Emulated(int block)
{
    return block >= 0 && block < kPioBlocks && PioBlockIsFree(block);
}

// The firmware's operations on an emulated block keep the tick's run of the emulator out. No destructor does the
// release, as a reboot may leave any frame by a long jump.
template <typename Work>
auto HoldingTick(int block, Work work)
{
    const bool held = Emulated(block);
    if (held)
        host_irq_disable();
    if constexpr (std::is_void_v<decltype(work())>) {
        work();
        if (held)
            host_irq_enable();
    } else {
        const auto result = work();
        if (held)
            host_irq_enable();
        return result;
    }
}

unsigned GpioBase(int block)
{
    return kEdition.is_rp2350 ? (pio_hw(block).gpiobase & 16) : 0;
}

double Divider(const PioRegisters::Machine& registers)
{
    const uint32_t whole = Bits(registers.clkdiv, 31, 16);
    const double d = (whole == 0 ? 65536.0 : whole) + Bits(registers.clkdiv, 15, 8) / 256.0;
    return std::max(d, 1.0);
}

bool Enabled(int block, unsigned sm)
{
    return pio_hw(block).ctrl & (1u << sm);
}

void wake_all()
{
    if (!s_any_waiting)
        return;
    s_any_waiting = false;
    for (int b = 0; b < kPioBlocks; ++b) {
        for (Machine& m : s_pio[b].sm) {
            if (m.waiting) {
                m.waiting = false;
                m.next = std::max(m.next, s_now);
            }
        }
    }
}

// ---- Pins ----

// The pins that each block drives through its function, for the emulated blocks only: one pass over the pins for all
// of them, as every write to a pin asks.
std::array<uint64_t, kPioBlocks> FunctionMasks()
{
    std::array<uint64_t, kPioBlocks> masks{};
    std::array<bool, kPioBlocks> emulated{};
    bool any = false;
    for (int block = 0; block < kPioBlocks; ++block)
        any |= emulated[block] = Emulated(block);
    if (!any)
        return masks;
    const auto first = static_cast<uint32_t>(GpioFunction::Pio0);
    for (unsigned gpio = 0; gpio < kMaxGpios; ++gpio) {
        const uint32_t block = (gpio_control(gpio).ctrl & GpioControl::kFunctionMask) - first;
        if (block < static_cast<uint32_t>(kPioBlocks) && emulated[block])
            masks[block] |= GpioBit(gpio);
    }
    return masks;
}

} // namespace

constinit std::array<pio_state::Block, kPioBlocks> pio_state::s_pio{};
constinit bool pio_state::s_changed = false;
constinit bool pio_state::s_pins_changed = false;

uint32_t pio_state::pins_in(int block)
{
    const PioPins pins = qln_pio_pins();
    uint64_t levels = GpioInputs();
    const uint64_t driven = pins.mask & pins.directions;
    levels = (levels & ~driven) | (pins.values & driven);
    return static_cast<uint32_t>(levels >> GpioBase(block));
}

void pio_state::write_pins(uint32_t& pads, unsigned base, unsigned count, uint32_t value)
{
    uint32_t result = pads;
    for (unsigned i = 0; i < count; ++i) {
        const uint32_t bit = 1u << ((base + i) & 31);
        result = value >> i & 1 ? result | bit : result & ~bit;
    }
    if (result == pads)
        return;
    pads = result;
    s_changed = s_pins_changed = true;
    // Counters and pin interrupts see every edge, not only the level at the end of a run.
    if (!AnyGpioEdgeEnabled())
        return;
    const uint64_t before = GpioInputs();
    qln_gpio_update_in();
    RaiseGpioEdges(before, GpioInputs());
}

namespace {

void sideset(int block, unsigned sm, uint16_t word)
{
    const PioRegisters::Machine& r = pio_hw(block).sm[sm];
    const unsigned count = Bits(r.pinctrl, 31, 29);
    if (count == 0)
        return;
    unsigned field = pio::DelaySideOf(word) >> (5 - count);
    unsigned bits = count;
    if (r.execctrl & kSideEnable) {
        if (!(field >> (count - 1) & 1) || count == 1)
            return;
        --bits;
        field &= (1u << bits) - 1;
    }
    Block& b = s_pio[block];
    write_pins(r.execctrl & kSidePindir ? b.pad_oe : b.pad_out, Bits(r.pinctrl, 14, 10), bits, field);
}

// ---- Running ----

void regs(int block)
{
    PioRegisters& hw = pio_hw(block);
    Block& b = s_pio[block];
    uint32_t fstat = 0, flevel = 0, intr = 0;
    for (unsigned i = 0; i < kPioMachines; ++i) {
        const Machine& m = b.sm[i];
        const uint32_t shift = hw.sm[i].shiftctrl;
        fstat |= uint32_t{m.rx.level >= RxDepth(shift)} << i | uint32_t{m.rx.level == 0} << (8 + i) |
                 uint32_t{m.tx.level >= TxDepth(shift)} << (16 + i) | uint32_t{m.tx.level == 0} << (24 + i);
        flevel |= static_cast<uint32_t>(m.tx.level) << (8 * i) | static_cast<uint32_t>(m.rx.level) << (8 * i + 4);
        intr |= uint32_t{m.rx.level > 0} << i | uint32_t{m.tx.level < TxDepth(shift)} << (4 + i);
        hw.sm[i].addr = m.pc;
        const bool stalled_exec = m.pending && m.pending_from_cpu && m.stalled;
        hw.sm[i].execctrl = (hw.sm[i].execctrl & ~kExecStalled) | (stalled_exec ? kExecStalled : 0);
        if (m.tx.level > 0)
            hw.txf[i] = m.tx.cells[0];
        hw.rxf[i] = m.rx.level > 0 ? m.rx.cells[0] : 0;
    }
    hw.fstat = fstat;
    hw.flevel = flevel;
    hw.fdebug = b.fdebug;
    hw.irq = b.irq;
    hw.dbg_padout = b.pad_out;
    hw.dbg_padoe = b.pad_oe;
    if constexpr (kEdition.is_rp2350)
        hw.intr = intr | uint32_t{b.irq & 0xFu} << 8;
}

void RefreshAll()
{
    for (int block = 0; block < kPioBlocks; ++block) {
        if (Emulated(block))
            regs(block);
    }
}

// Applies the strobes of CTRL and IRQ_FORCE; true when a machine of the block is enabled.
bool ctrl_bits(int block)
{
    PioRegisters& hw = pio_hw(block);
    Block& b = s_pio[block];
    const uint32_t ctrl = hw.ctrl;
    for (unsigned i = 0; i < kPioMachines; ++i) {
        Machine& m = b.sm[i];
        if (ctrl >> (PioRegisters::kRestartShift + i) & 1) {
            m.isr = 0;
            m.isr_count = m.osr_count = 0;
            m.delay = 0;
            m.stalled = m.pending = m.waiting = false;
        }
        if (ctrl >> (PioRegisters::kClockRestartShift + i) & 1)
            m.next = s_now;
        if ((ctrl >> i & 1) && !(b.last_ctrl >> i & 1)) {
            m.waiting = false;
            m.next = s_now;
        }
    }
    hw.ctrl = ctrl & ~kStrobes;
    b.last_ctrl = hw.ctrl;
    if (const uint32_t force = hw.irq_force & 0xFF) {
        b.irq |= static_cast<uint8_t>(force);
        hw.irq_force = 0;
        s_changed = true;
    }
    return (hw.ctrl & 0xF) != 0;
}

struct Candidate {
    int block = -1;
    unsigned sm = 0;
};

// The blocks that a run steps, read once a run rather than once a step.
constinit std::array<bool, kPioBlocks> s_running_blocks{};

Candidate Earliest()
{
    Candidate best;
    double when = 0;
    for (int block = 0; block < kPioBlocks; ++block) {
        if (!s_running_blocks[block])
            continue;
        for (unsigned i = 0; i < kPioMachines; ++i) {
            const Machine& m = s_pio[block].sm[i];
            if ((Enabled(block, i) || m.pending) && !m.waiting && (best.block < 0 || m.next < when)) {
                best = {block, i};
                when = m.next;
            }
        }
    }
    return best;
}

void Step(int block, unsigned sm)
{
    Machine& m = s_pio[block].sm[sm];
    s_now = m.next;
    s_changed = false;
    const double d = Divider(pio_hw(block).sm[sm]);
    if (m.delay != 0) {
        m.next += m.delay * d;
        m.delay = 0;
        return;
    }
    const bool from_exec = m.pending;
    const bool from_cpu = m.pending && m.pending_from_cpu;
    const uint16_t word = from_exec ? m.pending_instruction : static_cast<uint16_t>(pio_hw(block).instr_mem[m.pc]);
    if (!m.stalled)
        sideset(block, sm, word);
    const Outcome outcome = Execute(block, sm, word);
    if (outcome.completed) {
        m.stalled = false;
        if (from_exec && !outcome.exec)
            m.pending = false;
        if (!from_cpu) {
            const PioRegisters::Machine& r = pio_hw(block).sm[sm];
            if (!outcome.wrote_pc && !from_exec)
                m.pc = m.pc == Bits(r.execctrl, 16, 12) ? Bits(r.execctrl, 11, 7) : (m.pc + 1) & 31;
            const unsigned side_bits = Bits(r.pinctrl, 31, 29);
            m.delay = common::pio::DelaySideOf(word) & ((1u << (5 - std::min(side_bits, 5u))) - 1);
        }
    } else {
        m.stalled = m.waiting = s_any_waiting = true;
    }
    m.next += d;
    if (s_changed) {
        qln_dma_pio_service();
        wake_all();
    }
}

void run_until(double target)
{
    for (int block = 0; block < kPioBlocks; ++block)
        s_running_blocks[block] = Emulated(block);
    for (int steps = 0; steps < kStepBudget; ++steps) {
        const Candidate c = Earliest();
        if (c.block < 0 || s_pio[c.block].sm[c.sm].next > target)
            break;
        Step(c.block, c.sm);
    }
    for (int block = 0; block < kPioBlocks; ++block) {
        for (Machine& m : s_pio[block].sm)
            m.next = std::max(m.next, target);
    }
    s_now = target;
}

double CyclesPerNs()
{
    return clock_get_hz(clk_sys) / 1e9;
}

void RunTo(double target)
{
    s_fmask = FunctionMasks();
    s_pins_changed = false;
    run_until(target);
    qln_dma_pio_service();
    RefreshAll();
    if (s_pins_changed)
        qln_gpio_update_in();
}

void catch_up()
{
    bool any_enabled = false;
    for (int block = 0; block < kPioBlocks; ++block) {
        if (Emulated(block))
            any_enabled |= ctrl_bits(block);
    }
    const double now = qln_chip_ns();
    const double elapsed = now - s_last_ns;
    if (elapsed > 0 && elapsed <= kLongestCatchUpNs)
        s_real += elapsed * CyclesPerNs();
    s_last_ns = now;

    const double target = std::max(s_real, s_now);
    if (!any_enabled) {
        s_now = target;
        for (int block = 0; block < kPioBlocks; ++block) {
            for (Machine& m : s_pio[block].sm)
                m.next = std::max(m.next, target);
        }
        RefreshAll();
        return;
    }
    RunTo(target);
}

Machine& MachineOf(int block, unsigned sm)
{
    return s_pio[block].sm[sm & 3];
}

void Tick(uint64_t)
{
    qln_pio_tick();
}

const TickStep kTick{TickStage::Pio, Tick};

} // namespace

PioRegisters& qln_pio_sync(int pio)
{
    if (Emulated(pio))
        HoldingTick(pio, [] { catch_up(); });
    return pio_hw(pio);
}

void qln_pio_put(int pio, unsigned sm, uint32_t word)
{
    sm &= 3;
    if (!Emulated(pio)) {
        pio_hw(pio).txf[sm] = word;
        return;
    }
    HoldingTick(pio, [=] {
        catch_up();
        Machine& m = MachineOf(pio, sm);
        if (m.tx.level < TxDepth(pio_hw(pio).sm[sm].shiftctrl))
            m.tx.Push(word);
        else
            s_pio[pio].fdebug |= kTxOver << sm;
        wake_all();
        regs(pio);
    });
}

uint32_t qln_pio_get(int pio, unsigned sm)
{
    sm &= 3;
    if (!Emulated(pio))
        return pio_hw(pio).rxf[sm];
    // The PC runs the firmware faster than a board, so a read of an empty FIFO waits, with the tick free to run, until
    // the machines have run the read window past the moment of the read. The emulator is never run ahead of the
    // firmware's clock: what the firmware does next reaches the machines at its own present, and a machine that the
    // firmware feeds and reads in turn gets the window after each of its words however fast the PC runs the loop.
    struct Read {
        bool done;
        uint32_t word;
    };
    double window_ends = -1;
    for (;;) {
        const Read read = HoldingTick(pio, [&] {
            catch_up();
            Machine& m = MachineOf(pio, sm);
            if (m.rx.level > 0) {
                const uint32_t word = m.rx.Pop();
                wake_all();
                regs(pio);
                return Read{true, word};
            }
            if (window_ends < 0)
                window_ends = s_real + kReadWindowUs * 1000 * CyclesPerNs();
            // Chip time stands still while the firmware masks interrupts, and a machine that is off pushes nothing.
            const bool may_push = Enabled(pio, sm) || m.pending;
            if (s_real < window_ends && may_push && !ChipTimeIsFrozen())
                return Read{false, 0};
            s_pio[pio].fdebug |= kRxUnder << sm;
            regs(pio);
            return Read{true, 0};
        });
        if (read.done)
            return read.word;
        tight_loop_contents();
    }
}

namespace {

// An SMx_INSTR write to a machine that is not enabled: the instruction runs at once.
void ExecuteNow(int pio, unsigned sm, uint16_t instruction)
{
    Machine& m = MachineOf(pio, sm);
    s_pins_changed = s_changed = false;
    sideset(pio, sm, instruction);
    if (Execute(pio, sm, instruction).completed) {
        if (m.pending_from_cpu)
            m.pending = false;
    } else {
        m.stalled = true;
    }
    if (s_changed) {
        qln_dma_pio_service();
        wake_all();
    }
    regs(pio);
    if (s_pins_changed)
        qln_gpio_update_in();
}

} // namespace

void qln_pio_exec(int pio, unsigned sm, uint16_t instruction)
{
    sm &= 3;
    if (!Emulated(pio)) {
        pio_hw(pio).sm[sm].instr = instruction;
        return;
    }
    HoldingTick(pio, [=] {
        catch_up();
        Machine& m = MachineOf(pio, sm);
        m.pending = m.pending_from_cpu = true;
        m.pending_instruction = instruction;
        m.delay = 0;
        m.stalled = m.waiting = false;
        if (Enabled(pio, sm))
            m.next = std::max(m.next, s_now);
        else
            ExecuteNow(pio, sm, instruction);
    });
}

void qln_pio_irq_clear(int pio, uint32_t mask)
{
    if (!Emulated(pio))
        return hw_clear_bits(pio_hw(pio).irq, mask & 0xFF);
    HoldingTick(pio, [=] {
        s_pio[pio].irq &= static_cast<uint8_t>(~mask);
        wake_all();
        regs(pio);
    });
}

void qln_pio_fdebug_clear(int pio, uint32_t mask)
{
    if (!Emulated(pio))
        return hw_clear_bits(pio_hw(pio).fdebug, mask);
    HoldingTick(pio, [=] {
        s_pio[pio].fdebug &= ~mask;
        regs(pio);
    });
}

void qln_pio_clear_fifos(int pio, unsigned sm)
{
    if (!Emulated(pio))
        return;
    HoldingTick(pio, [=] {
        Machine& m = MachineOf(pio, sm);
        m.tx.level = m.rx.level = 0;
        wake_all();
        regs(pio);
    });
}

void qln_pio_set_pins(int pio, uint32_t values, uint32_t mask, bool directions)
{
    if (!Emulated(pio))
        return;
    HoldingTick(pio, [=] {
        uint32_t& pads = directions ? s_pio[pio].pad_oe : s_pio[pio].pad_out;
        pads = (pads & ~mask) | (values & mask);
        regs(pio);
    });
    qln_gpio_update_in();
}

void qln_pio_tick()
{
    wake_all();
    catch_up();
}

PioPins qln_pio_pins()
{
    PioPins pins{};
    const std::array<uint64_t, kPioBlocks> masks = FunctionMasks();
    for (int block = 0; block < kPioBlocks; ++block) {
        const uint64_t mask = masks[block];
        if (mask == 0)
            continue;
        const unsigned base = GpioBase(block);
        pins.mask |= mask;
        pins.values |= uint64_t{s_pio[block].pad_out} << base & mask;
        pins.directions |= uint64_t{s_pio[block].pad_oe} << base & mask;
    }
    return pins;
}

// ---- DMA pacing ----

namespace {

struct Dreq {
    int block;
    unsigned sm;
    bool rx;
};
Dreq DecodeDreq(unsigned dreq)
{
    return {static_cast<int>(dreq / 8), dreq % 4, (dreq & 4) != 0};
}

} // namespace

bool qln_pio_dreq_ours(unsigned dreq)
{
    return dreq < 8u * kPioBlocks && Emulated(static_cast<int>(dreq / 8));
}

bool qln_pio_dreq_ready(unsigned dreq)
{
    const Dreq d = DecodeDreq(dreq);
    const Machine& m = MachineOf(d.block, d.sm);
    return d.rx ? m.rx.level > 0 : m.tx.level < TxDepth(pio_hw(d.block).sm[d.sm].shiftctrl);
}

void qln_pio_dreq_put(unsigned dreq, uint32_t word)
{
    const Dreq d = DecodeDreq(dreq);
    Machine& m = MachineOf(d.block, d.sm);
    if (m.tx.level < kFifoCells)
        m.tx.Push(word);
    wake_all();
}

uint32_t qln_pio_dreq_get(unsigned dreq)
{
    const Dreq d = DecodeDreq(dreq);
    Machine& m = MachineOf(d.block, d.sm);
    const uint32_t word = m.rx.level > 0 ? m.rx.Pop() : 0;
    wake_all();
    return word;
}

} // namespace fw
