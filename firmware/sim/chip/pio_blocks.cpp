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
using pio::Opcode;

constexpr int kFifoCells = 8;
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
// SHIFTCTRL
constexpr uint32_t kJoinRx = 1u << 31;
constexpr uint32_t kJoinTx = 1u << 30;
constexpr uint32_t kOutShiftRight = 1u << 19;
constexpr uint32_t kInShiftRight = 1u << 18;
constexpr uint32_t kAutoPull = 1u << 17;
constexpr uint32_t kAutoPush = 1u << 16;
constexpr uint32_t kRxPut = 1u << 15;
constexpr uint32_t kRxGet = 1u << 14;
// FDEBUG, shifted by the machine's number
constexpr uint32_t kRxStall = 1u << 0;
constexpr uint32_t kRxUnder = 1u << 8;
constexpr uint32_t kTxOver = 1u << 16;

constexpr uint32_t Bits(uint32_t word, int high, int low)
{
    return word >> low & ((1u << (high - low + 1)) - 1);
}

struct Fifo {
    std::array<uint32_t, kFifoCells> cells{};
    int level = 0;

    void Push(uint32_t word) { cells[level++] = word; }
    uint32_t Pop()
    {
        const uint32_t head = cells[0];
        std::copy(cells.begin() + 1, cells.end(), cells.begin());
        --level;
        return head;
    }
};

struct Machine {
    uint32_t pc = 0, x = 0, y = 0, isr = 0, osr = 0;
    int isr_count = 0, osr_count = 0;
    uint32_t delay = 0;
    bool stalled = false;
    bool pending = false;
    bool pending_from_cpu = false;
    uint16_t pending_instruction = 0;
    bool waiting = false;
    Fifo tx, rx;
    double next = 0;
};

struct Block {
    std::array<Machine, kPioMachines> sm{};
    uint8_t irq = 0;
    uint32_t pad_out = 0;
    uint32_t pad_oe = 0;
    uint32_t fdebug = 0;
    uint32_t last_ctrl = 0;
};

constinit std::array<Block, kPioBlocks> s_pio{};
constinit double s_now = 0;
constinit double s_real = 0;
constinit double s_last_ns = 0;
constinit std::array<uint64_t, kPioBlocks> s_fmask{};
constinit bool s_changed = false;
constinit bool s_pins_changed = false;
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

int TxDepth(uint32_t shiftctrl)
{
    return shiftctrl & kJoinTx ? 8 : shiftctrl & kJoinRx ? 0 : 4;
}
int RxDepth(uint32_t shiftctrl)
{
    if (kEdition.is_rp2350 && (shiftctrl & (kRxPut | kRxGet)))
        return 0;
    return shiftctrl & kJoinRx ? 8 : shiftctrl & kJoinTx ? 0 : 4;
}
int Threshold(uint32_t bits)
{
    return bits == 0 ? 32 : static_cast<int>(bits);
}
int PushThreshold(uint32_t shiftctrl)
{
    return Threshold(Bits(shiftctrl, 24, 20));
}
int PullThreshold(uint32_t shiftctrl)
{
    return Threshold(Bits(shiftctrl, 29, 25));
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

// Pin n of the block's window is bit n.
uint32_t pins_in(int block)
{
    const PioPins pins = qln_pio_pins();
    uint64_t levels = GpioInputs();
    const uint64_t driven = pins.mask & pins.directions;
    levels = (levels & ~driven) | (pins.values & driven);
    return static_cast<uint32_t>(levels >> GpioBase(block));
}

void write_pins(uint32_t& pads, unsigned base, unsigned count, uint32_t value)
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

// ---- IRQ flags ----

struct IrqFlag {
    int block;
    unsigned flag;
};

// The index field of IRQ and WAIT IRQ: which block's flag, and which flag.
IrqFlag IrqTarget(int block, unsigned sm, unsigned index)
{
    const unsigned number = index & 7;
    const unsigned relative = (number & 4) | ((number + sm) & 3);
    if constexpr (!kEdition.is_rp2350)
        return {block, index & 0x10 ? relative : number};
    switch (index >> 3 & 3) {
    case 1: return {(block + 2) % 3, number};
    case 2: return {block, relative};
    case 3: return {(block + 1) % 3, number};
    default: return {block, number};
    }
}

bool FlagIsSet(IrqFlag f)
{
    return s_pio[f.block].irq >> f.flag & 1;
}
void SetFlag(IrqFlag f, bool on)
{
    uint8_t& flags = s_pio[f.block].irq;
    const auto next = static_cast<uint8_t>(on ? flags | 1u << f.flag : flags & ~(1u << f.flag));
    if (next != flags) {
        flags = next;
        s_changed = true;
    }
}

// ---- Instructions ----

struct Outcome {
    bool completed = true;
    bool wrote_pc = false;
    bool exec = false; // OUT EXEC or MOV EXEC gave the machine its next instruction
};

class Executor {
public:
    Executor(int block, unsigned sm) : block_(block), sm_(sm), b_(s_pio[block]), m_(b_.sm[sm]), r_(pio_hw(block).sm[sm])
    {
    }

    Outcome execute(uint16_t word)
    {
        switch (pio::OpcodeOf(word)) {
        case Opcode::Jmp: return Jump(word);
        case Opcode::Wait: return Wait(word);
        case Opcode::In: return In(word);
        case Opcode::Out: return Out(word);
        case Opcode::PushPull:
            if (kEdition.is_rp2350 && (word & 0x10))
                return MoveRx(word);
            return word & 0x80 ? Pull(word) : Push(word);
        case Opcode::Mov: return Move(word);
        case Opcode::Irq: return Irq(word);
        case Opcode::Set: return Set(word);
        }
        return {};
    }

private:
    static constexpr Outcome kStall{false, false, false};

    uint32_t PinSource() const
    {
        const uint32_t pins = std::rotr(pins_in(block_), static_cast<int>(Bits(r_.pinctrl, 19, 15)));
        const uint32_t count = kEdition.is_rp2350 ? Bits(r_.shiftctrl, 4, 0) : 0;
        return count == 0 ? pins : pins & ((1u << count) - 1);
    }
    bool PinHigh(unsigned pin) const { return pins_in(block_) >> (pin & 31) & 1; }
    int PushThreshold() const { return fw::PushThreshold(r_.shiftctrl); }
    int PullThreshold() const { return fw::PullThreshold(r_.shiftctrl); }

    bool PushIsr()
    {
        if (m_.rx.level >= RxDepth(r_.shiftctrl))
            return false;
        m_.rx.Push(m_.isr);
        m_.isr = 0;
        m_.isr_count = 0;
        s_changed = true;
        return true;
    }
    bool PullOsr()
    {
        if (m_.tx.level == 0)
            return false;
        m_.osr = m_.tx.Pop();
        m_.osr_count = 0;
        s_changed = true;
        return true;
    }
    void Exec(uint32_t word)
    {
        m_.pending = true;
        m_.pending_from_cpu = false;
        m_.pending_instruction = static_cast<uint16_t>(word);
    }

    Outcome Jump(uint16_t word)
    {
        bool taken = false;
        switch (pio::OperandA(word)) {
        case 0: taken = true; break;
        case 1: taken = m_.x == 0; break;
        case 2: taken = m_.x-- != 0; break;
        case 3: taken = m_.y == 0; break;
        case 4: taken = m_.y-- != 0; break;
        case 5: taken = m_.x != m_.y; break;
        case 6: taken = PinHigh(Bits(r_.execctrl, 28, 24)); break;
        case 7: taken = m_.osr_count < PullThreshold(); break;
        }
        if (!taken)
            return {};
        m_.pc = pio::OperandB(word);
        return {true, true};
    }

    Outcome Wait(uint16_t word)
    {
        const bool polarity = word & pio::kWaitPolarity;
        const unsigned index = pio::OperandB(word);
        bool level = false;
        switch (word >> 5 & 3) {
        case 0: level = PinHigh(index); break;
        case 1: level = PinHigh(Bits(r_.pinctrl, 19, 15) + index); break;
        case 2: {
            const IrqFlag flag = IrqTarget(block_, sm_, index);
            level = FlagIsSet(flag);
            if (level && polarity)
                SetFlag(flag, false);
            break;
        }
        case 3: level = PinHigh(Bits(r_.execctrl, 28, 24) + (index & 3)); break;
        }
        return level == polarity ? Outcome{} : kStall;
    }

    Outcome In(uint16_t word)
    {
        const bool autopush = r_.shiftctrl & kAutoPush;
        if (autopush && m_.isr_count >= PushThreshold() && !PushIsr())
            return kStall;
        uint32_t data = 0;
        switch (pio::OperandA(word)) {
        case pio::kPins: data = PinSource(); break;
        case pio::kX: data = m_.x; break;
        case pio::kY: data = m_.y; break;
        case pio::kIsr: data = m_.isr; break;
        case pio::kOsr: data = m_.osr; break;
        default: break;
        }
        const unsigned n = pio::BitCountOf(word);
        if (n == 32)
            m_.isr = data;
        else if (r_.shiftctrl & kInShiftRight)
            m_.isr = data << (32 - n) | m_.isr >> n;
        else
            m_.isr = m_.isr << n | (data & ((1u << n) - 1));
        m_.isr_count = std::min(m_.isr_count + static_cast<int>(n), 32);
        if (autopush && m_.isr_count >= PushThreshold())
            PushIsr();
        return {};
    }

    Outcome Out(uint16_t word)
    {
        const bool autopull = r_.shiftctrl & kAutoPull;
        if (autopull && m_.osr_count >= PullThreshold() && !PullOsr())
            return kStall;
        const unsigned n = pio::BitCountOf(word);
        uint32_t data;
        if (n == 32) {
            data = m_.osr;
            m_.osr = 0;
        } else if (r_.shiftctrl & kOutShiftRight) {
            data = m_.osr & ((1u << n) - 1);
            m_.osr >>= n;
        } else {
            data = m_.osr >> (32 - n);
            m_.osr <<= n;
        }
        m_.osr_count = std::min(m_.osr_count + static_cast<int>(n), 32);

        Outcome outcome;
        switch (pio::OperandA(word)) {
        case pio::kPins: write_pins(b_.pad_out, Bits(r_.pinctrl, 4, 0), Bits(r_.pinctrl, 25, 20), data); break;
        case pio::kX: m_.x = data; break;
        case pio::kY: m_.y = data; break;
        case pio::kPindirs: write_pins(b_.pad_oe, Bits(r_.pinctrl, 4, 0), Bits(r_.pinctrl, 25, 20), data); break;
        case pio::kPc:
            m_.pc = data & 31;
            outcome.wrote_pc = true;
            break;
        case pio::kIsr:
            m_.isr = data;
            m_.isr_count = static_cast<int>(n);
            break;
        case pio::kOutExec: Exec(data); break;
        default: break;
        }
        if (autopull && m_.osr_count >= PullThreshold())
            PullOsr();
        return outcome;
    }

    Outcome Push(uint16_t word)
    {
        if ((word & pio::kIfFullOrEmpty) && m_.isr_count < PushThreshold())
            return {};
        if (PushIsr())
            return {};
        if (word & pio::kBlock)
            return kStall;
        b_.fdebug |= kRxStall << sm_;
        m_.isr = 0;
        m_.isr_count = 0;
        s_changed = true;
        return {};
    }

    Outcome Pull(uint16_t word)
    {
        const bool if_empty = word & pio::kIfFullOrEmpty;
        if (((r_.shiftctrl & kAutoPull) || if_empty) && m_.osr_count < PullThreshold())
            return {};
        if (PullOsr())
            return {};
        if (word & pio::kBlock)
            return kStall;
        m_.osr = m_.x;
        m_.osr_count = 0;
        return {};
    }

    Outcome MoveRx(uint16_t word)
    {
        const unsigned index = word & 8 ? word & 3 : m_.y & 3;
        Register& cell = pio_hw(block_).rxf_putget[sm_][index];
        if (!(word & 0x80) && (r_.shiftctrl & kRxPut)) {
            cell = m_.isr;
            s_changed = true;
        } else if ((word & 0x80) && (r_.shiftctrl & kRxGet)) {
            m_.osr = cell;
            m_.osr_count = 0;
        }
        return {};
    }

    uint32_t Status() const
    {
        const unsigned n = Bits(r_.execctrl, 4, 0);
        switch (Bits(r_.execctrl, 6, 5)) {
        case 0: return m_.tx.level < static_cast<int>(n) ? ~0u : 0;
        case 1: return m_.rx.level < static_cast<int>(n) ? ~0u : 0;
        default: return kEdition.is_rp2350 && FlagIsSet(IrqTarget(block_, sm_, n)) ? ~0u : 0;
        }
    }

    Outcome Move(uint16_t word)
    {
        uint32_t data = 0;
        switch (word & 7) {
        case pio::kPins: data = PinSource(); break;
        case pio::kX: data = m_.x; break;
        case pio::kY: data = m_.y; break;
        case pio::kMovStatus: data = Status(); break;
        case pio::kIsr: data = m_.isr; break;
        case pio::kOsr: data = m_.osr; break;
        default: break;
        }
        const unsigned operation = word >> 3 & 3;
        if (operation == 1)
            data = ~data;
        else if (operation == 2)
            data = ReverseBits(data);

        Outcome outcome;
        switch (pio::OperandA(word)) {
        case pio::kPins: write_pins(b_.pad_out, Bits(r_.pinctrl, 4, 0), Bits(r_.pinctrl, 25, 20), data); break;
        case pio::kX: m_.x = data; break;
        case pio::kY: m_.y = data; break;
        case 3: // PINDIRS on this chip
            write_pins(b_.pad_oe, Bits(r_.pinctrl, 4, 0), Bits(r_.pinctrl, 25, 20), data);
            break;
        case pio::kMovExec: Exec(data); break;
        case pio::kPc:
            m_.pc = data & 31;
            outcome.wrote_pc = true;
            break;
        case pio::kIsr:
            m_.isr = data;
            m_.isr_count = 0;
            break;
        case pio::kOsr:
            m_.osr = data;
            m_.osr_count = 0;
            break;
        }
        return outcome;
    }

    Outcome Irq(uint16_t word)
    {
        const IrqFlag flag = IrqTarget(block_, sm_, pio::OperandB(word));
        if (word & pio::kIrqClear) {
            SetFlag(flag, false);
            return {};
        }
        if (m_.stalled && (word & pio::kIrqWait))
            return FlagIsSet(flag) ? kStall : Outcome{};
        SetFlag(flag, true);
        return word & pio::kIrqWait ? kStall : Outcome{};
    }

    Outcome Set(uint16_t word)
    {
        const uint32_t data = pio::OperandB(word);
        switch (pio::OperandA(word)) {
        case pio::kPins: write_pins(b_.pad_out, Bits(r_.pinctrl, 9, 5), Bits(r_.pinctrl, 28, 26), data); break;
        case pio::kX: m_.x = data; break;
        case pio::kY: m_.y = data; break;
        case pio::kPindirs: write_pins(b_.pad_oe, Bits(r_.pinctrl, 9, 5), Bits(r_.pinctrl, 28, 26), data); break;
        default: break;
        }
        return {};
    }

    static uint32_t ReverseBits(uint32_t value)
    {
        uint32_t result = 0;
        for (int i = 0; i < 32; ++i)
            result |= (value >> i & 1) << (31 - i);
        return result;
    }

    int block_;
    unsigned sm_;
    Block& b_;
    Machine& m_;
    PioRegisters::Machine& r_;
};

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
    const Outcome outcome = Executor(block, sm).execute(word);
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
    if (Executor(pio, sm).execute(instruction).completed) {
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
