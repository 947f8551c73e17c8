// The PIO emulator's instruction set: what one instruction does to its machine, its FIFOs, the pins and the IRQ flags.
#include <bit>

#include "common/pio/instruction.h"
#include "firmware/sim/chip/pio_state.h"
#include "firmware/sim/sdk/pio.h"

namespace fw::pio_state {

namespace {

namespace pio = common::pio;
using pio::Opcode;

// ---- IRQ flags ----

struct IrqFlag {
    int block;
    unsigned flag;
};

// The index field of IRQ and WAIT IRQ: which block's flag, and which flag.
IrqFlag IrqTarget(int block, unsigned sm, unsigned index)
{
    // Bits 0 to 2 pick one of eight flags. A relative index adds the machine's number to the low
    // two bits only, modulo four, so the flag stays within 0 to 3 or 4 to 7. Index 0x16 on machine
    // 3 gives number 6, then 4 | (9 & 3), which is flag 5.
    const unsigned number = index & 7;
    const unsigned relative = (number & 4) | ((number + sm) & 3);
    if constexpr (!kEdition.is_rp2350)
        return {block, index & 0x10 ? relative : number};
    // On the RP2350 bits 3 and 4 form a mode: 1 is the previous block, 3 the next one, both
    // wrapping around the three blocks, and 2 is the machine-relative flag of this block.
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
    // Writing the value a flag already has leaves s_changed alone, so a repeated set or clear does
    // not count as activity.
    if (next != flags) {
        flags = next;
        s_changed = true;
    }
}

// ---- Instructions ----

class Executor {
public:
    // The references bind straight to the shared state and registers, so each write below takes
    // effect at once; nothing is copied back at the end.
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
            // Bit 4 marks the RP2350's moves between the RX registers and ISR or OSR, so it has to
            // be tested before bit 7 separates PULL from PUSH.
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
    // A stalled instruction is expected to be executed again. The methods therefore return this
    // before they change any state, except Irq, which raises its flag first and checks for the
    // repeat.
    static constexpr Outcome kStall{false, false, false};

    uint32_t PinSource() const
    {
        // Rotating brings the IN base pin to bit 0 and wraps past pin 31: with base 30, bits 0, 1
        // and 2 are pins 30, 31 and 0.
        const uint32_t pins = std::rotr(pins_in(block_), static_cast<int>(Bits(r_.pinctrl, 19, 15)));
        const uint32_t count = kEdition.is_rp2350 ? Bits(r_.shiftctrl, 4, 0) : 0;
        // A count of 0 means all 32 pins. The field is five bits wide, so the shift is at most 31
        // and stays defined.
        return count == 0 ? pins : pins & ((1u << count) - 1);
    }
    bool PinHigh(unsigned pin) const { return pins_in(block_) >> (pin & 31) & 1; }
    int PushThreshold() const { return pio_state::PushThreshold(r_.shiftctrl); }
    int PullThreshold() const { return pio_state::PullThreshold(r_.shiftctrl); }

    bool PushIsr()
    {
        // The depth depends on how the FIFOs are joined and can be 0, in which case no push
        // succeeds. On failure ISR and its count are untouched, so the caller may retry or discard
        // them.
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
        // osr_count counts the bits already shifted out, so 0 means a full OSR, whereas an
        // isr_count of 0 means an empty ISR.
        m_.osr_count = 0;
        s_changed = true;
        return true;
    }
    void Exec(uint32_t word)
    {
        // This only records the word as the machine's pending instruction, cut to 16 bits; it does
        // not run here.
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
        // The test uses the value before the decrement, and the decrement happens even when the
        // jump is not taken. X = 2 jumps twice and then falls through, leaving X at 0xFFFFFFFF.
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
            // Only a wait for a set flag consumes it, in the same step in which the wait
            // completes. A wait for a clear flag leaves it as it is.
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
        // ISR can still be full here if the RX FIFO had no room at the end of an earlier IN. It
        // must be pushed before new bits are shifted in, or those bits would push out unread data.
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
        // Shifting a 32-bit value by 32 is undefined in C++, so a full-width IN replaces ISR
        // outright. For 8 bits of 0xAB into an empty ISR, shifting right gives 0xAB000000 and
        // shifting left 0x000000AB.
        if (n == 32)
            m_.isr = data;
        else if (r_.shiftctrl & kInShiftRight)
            m_.isr = data << (32 - n) | m_.isr >> n;
        else
            m_.isr = m_.isr << n | (data & ((1u << n) - 1));
        m_.isr_count = std::min(m_.isr_count + static_cast<int>(n), 32);
        // A failed push is ignored because this IN has done its work; the count stays at the
        // threshold and the next IN stalls instead.
        if (autopush && m_.isr_count >= PushThreshold())
            PushIsr();
        return {};
    }

    Outcome Out(uint16_t word)
    {
        const bool autopull = r_.shiftctrl & kAutoPull;
        // An exhausted OSR must be refilled before any bits are taken. With an empty TX FIFO the
        // instruction stalls here with OSR and its count unchanged.
        if (autopull && m_.osr_count >= PullThreshold() && !PullOsr())
            return kStall;
        const unsigned n = pio::BitCountOf(word);
        uint32_t data;
        // The full-width case again avoids a shift by 32. With OSR 0x12345678 and 8 bits, shifting
        // right yields 0x78 and leaves 0x00123456; shifting left yields 0x12 and leaves
        // 0x34567800.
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
            // OUT to ISR also sets the count to the number of bits moved, while MOV to ISR resets
            // it to 0.
            m_.isr_count = static_cast<int>(n);
            break;
        case pio::kOutExec: Exec(data); break;
        default: break;
        }
        // Refills early when a word is waiting. An empty TX FIFO is no stall here, since the data
        // has already been delivered; the next OUT tries again.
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
        // A non-blocking PUSH to a full FIFO loses its data: it records the stall in this
        // machine's FDEBUG bit, clears ISR and completes.
        b_.fdebug |= kRxStall << sm_;
        m_.isr = 0;
        m_.isr_count = 0;
        s_changed = true;
        return {};
    }

    Outcome Pull(uint16_t word)
    {
        const bool if_empty = word & pio::kIfFullOrEmpty;
        // With autopull on, PULL behaves as if IfEmpty were set: at threshold 32 with 8 bits
        // shifted out, it completes and keeps the remaining bits.
        if (((r_.shiftctrl & kAutoPull) || if_empty) && m_.osr_count < PullThreshold())
            return {};
        if (PullOsr())
            return {};
        if (word & pio::kBlock)
            return kStall;
        // A non-blocking PULL from an empty FIFO takes X instead, so a program can keep a default
        // value there.
        m_.osr = m_.x;
        m_.osr_count = 0;
        return {};
    }

    Outcome MoveRx(uint16_t word)
    {
        const unsigned index = word & 8 ? word & 3 : m_.y & 3;
        Register& cell = pio_hw(block_).rxf_putget[sm_][index];
        // Each direction needs its own enable bit in SHIFTCTRL; without it the instruction
        // completes and moves nothing. Either bit also makes RxDepth 0, so these cells and the
        // ordinary RX queue are not used together.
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
        // The same field is a FIFO level for the first two sources and an IRQ index for the last.
        // The comparison is strict, so N = 0 always yields 0 for a FIFO.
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
            // The program counter wraps within the 32 instruction slots, and wrote_pc tells the
            // caller that the instruction chose the next address itself.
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
        // On a repeat after a stall the flag is only tested. Setting it again would undo the clear
        // that the machine is waiting for, and the wait would never end.
        if (m_.stalled && (word & pio::kIrqWait))
            return FlagIsSet(flag) ? kStall : Outcome{};
        SetFlag(flag, true);
        return word & pio::kIrqWait ? kStall : Outcome{};
    }

    Outcome Set(uint16_t word)
    {
        const uint32_t data = pio::OperandB(word);
        switch (pio::OperandA(word)) {
        // SET has its own base and a three-bit count in PINCTRL, separate from the ones OUT and
        // MOV share.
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

} // namespace

Outcome Execute(int block, unsigned sm, uint16_t word)
{
    return Executor(block, sm).execute(word);
}

} // namespace fw::pio_state
