/*
 * Simulates PIO state machines: runs instruction words against registers, FIFOs, interrupt flags
 * and simulated pins. ServicePioMachines turns elapsed time into steps for the running machines. A
 * step goes through StepPioStateMachine and ExecutePioInstruction to ExecuteOne, which applies the
 * side-set, calls the handler for the opcode and moves the pc if the returned Outcome says so. The
 * handlers share g_PioState and g_PinState; sm numbers the machines across all blocks, and BlockOf
 * finds the block whose flags, program memory and pins a machine uses.
 */
#include "host/interpreter/hardware/pio/pio_machines.h"

#include "common/pio/instruction.h"
#include "host/devices/models/board.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/core/run/hooks.h"

#include <algorithm>
#include <optional>

namespace host {
namespace {

namespace pio = common::pio;
using pio::Opcode;

// Bounds RunPioUntilFifoReady, so that a program that never moves its FIFO can't hold up the
// interpreter forever.
constexpr int kMostWaitSteps = 200'000;
constexpr int64_t kMostTickSteps = 5000;
constexpr int64_t kPinDisplayPeriodMs = 100;
// An EXEC that executes an EXEC runs on in a loop; a chain longer than this goes on at the machine's next step.
constexpr int kMostExecChain = 8;
constexpr int64_t kLow32 = 0xFFFFFFFF;

InterruptFlag g_pio_interrupt;
// Set by WritePioPins and cleared when the display is updated, so that changes between two updates
// are shown together.
bool g_pins_changed = false;
int64_t g_pin_display_due = 0;

// Both ends are included: Field(word, 14, 10) is the five bits from bit 10 up.
int64_t Field(int64_t word, int high, int low)
{
    return word >> low & ((int64_t{1} << (high - low + 1)) - 1);
}

int64_t Mask(int64_t bits)
{
    return bits >= 32 ? kLow32 : (int64_t{1} << bits) - 1;
}

// Five bits can't hold 32, so a threshold of 32 is stored as 0.
int64_t PushThreshold(const PioStateMachine& m)
{
    const int64_t bits = Field(m.shiftctrl, 24, 20);
    return bits == 0 ? 32 : bits;
}
int64_t PullThreshold(const PioStateMachine& m)
{
    const int64_t bits = Field(m.shiftctrl, 29, 25);
    return bits == 0 ? 32 : bits;
}

int BlockOf(int sm)
{
    return sm / kPioMachinesPerBlock;
}

// A pin that the board doesn't have reads as low.
bool GpLevel(int64_t gp)
{
    gp &= 31;
    return gp <= g_Board.highest_gp && g_PinState[gp].level;
}

int IrqFlagIndex(int sm, int64_t index)
{
    const int64_t flag = index & 7;
    // With 0x10 the machine's number in its block is added to the low two bits of the flag, modulo
    // 4, and bit 2 stays. Index 0x13 on machine 2 gives (2 + 3) % 4 = 1, and 0x15 on machine 3
    // gives 4 | (3 + 5) % 4 = 4. The same program can so use a different flag on each machine.
    return static_cast<int>(index & 0x10 ? (flag & 4) | ((sm % kPioMachinesPerBlock + flag) % 4) : flag);
}

bool FlagSet(int sm, int flag)
{
    // The flags belong to the block, which lets its machines signal each other.
    return g_PioState.irq[BlockOf(sm)] >> flag & 1;
}
void SetFlag(int sm, int flag, bool on)
{
    int64_t& flags = g_PioState.irq[BlockOf(sm)];
    flags = on ? flags | int64_t{1} << flag : flags & ~(int64_t{1} << flag);
}

// What a handler reports to ExecuteOne. Not completed means a stall, and a new_pc replaces the
// usual advance or wrap.
struct Outcome {
    bool completed = true;
    std::optional<int64_t> new_pc;
    std::optional<uint16_t> exec; // an EXEC destination: the word to run next, in place of the pc and delay steps
};

constexpr Outcome kStall{false, std::nullopt, std::nullopt};

void SideSet(int sm, int64_t field, int64_t delay_bits)
{
    const PioStateMachine& m = g_PioState.machines[sm];
    const int64_t count = Field(m.pinctrl, 31, 29);
    if (count < 1)
        return;
    const int64_t base = Field(m.pinctrl, 14, 10);
    // With execctrl bit 30 the count includes an enable bit at the top of the field. A count of 3
    // leaves two delay bits and drives two pins: the shift drops the delay, and writing count - 1
    // bits leaves the enable bit out.
    if (!(m.execctrl >> 30 & 1))
        WritePioPins(BlockOf(sm), base, count, field >> delay_bits);
    else if (field & 0x10)
        WritePioPins(BlockOf(sm), base, count - 1, field >> delay_bits);
}

Outcome Jump(PioStateMachine& m, uint16_t word)
{
    bool taken = false;
    switch (pio::OperandA(word)) {
    case 0: taken = true; break;
    case 1: taken = m.x == 0; break;
    // The test sees the value before the decrement, which happens whether or not the jump is
    // taken. At 0 the jump is not taken and x becomes 0xFFFFFFFF, so a loop that starts with x = 3
    // and ends in this jump runs four times.
    case 2:
        taken = m.x != 0;
        m.x = (m.x - 1) & kLow32;
        break;
    case 3: taken = m.y == 0; break;
    case 4:
        taken = m.y != 0;
        m.y = (m.y - 1) & kLow32;
        break;
    case 5: taken = m.x != m.y; break;
    case 6: taken = Field(m.execctrl, 28, 24) <= g_Board.highest_gp && GpLevel(Field(m.execctrl, 28, 24)); break;
    // osr_count counts the bits already shifted out, so the jump is taken until they reach the
    // pull threshold.
    case 7: taken = m.osr_count < PullThreshold(m); break;
    }
    return {true, taken ? std::optional<int64_t>(pio::OperandB(word)) : std::nullopt, std::nullopt};
}

Outcome Wait(int sm, PioStateMachine& m, uint16_t word)
{
    const bool polarity = word & pio::kWaitPolarity;
    const int64_t index = pio::OperandB(word);
    bool level = false;
    switch (word >> 5 & 3) {
    case 0:
    case 1: {
        // Source 0 is an absolute pin number. Source 1 counts from the input base and wraps: index
        // 4 from base 30 is GP2.
        const int64_t gp = (word >> 5 & 3) == 0 ? index : (index + Field(m.pinctrl, 19, 15)) % 32;
        if (gp > g_Board.highest_gp)
            return kStall;
        level = g_PinState[gp].level;
        break;
    }
    default: {
        const int flag = IrqFlagIndex(sm, index);
        level = FlagSet(sm, flag);
        // Waiting for a raised flag also clears it, so that it doesn't release the next wait as
        // well. A wait for 0 leaves the flag alone.
        if (level && polarity)
            SetFlag(sm, flag, false);
        break;
    }
    }
    return level == polarity ? Outcome{} : kStall;
}

bool AutoPush(int sm, PioStateMachine& m)
{
    // Without room in the RX FIFO the ISR keeps its bits for another try.
    if (m.rx_count >= GetPioFifoDepth(sm, true))
        return false;
    PushPioFifo(sm, true, m.isr);
    m.isr = 0;
    m.isr_count = 0;
    return true;
}

Outcome In(int sm, PioStateMachine& m, uint16_t word)
{
    const bool autopush = m.shiftctrl >> 16 & 1;
    // The ISR can still be full from an earlier instruction whose push found no room. It has to go
    // out before new bits are shifted in, or old ones would be lost.
    if (autopush && m.isr_count >= PushThreshold(m) && !AutoPush(sm, m))
        return kStall;
    const int64_t n = pio::BitCountOf(word);
    int64_t value = 0;
    switch (pio::OperandA(word)) {
    case pio::kPins:
        value = static_cast<int64_t>(GatherPinLevels(static_cast<int>(Field(m.pinctrl, 19, 15)), static_cast<int>(n)));
        break;
    case pio::kX: value = m.x; break;
    case pio::kY: value = m.y; break;
    case pio::kIsr: value = m.isr; break;
    case pio::kOsr: value = m.osr; break;
    default: break;
    }
    value &= Mask(n);
    // Shifting right puts new bits at the top, shifting left at the bottom: eight bits of 0xAB
    // into an empty ISR give 0xAB000000 or 0xAB.
    if (m.shiftctrl >> 18 & 1)
        m.isr = n == 32 ? value : ((m.isr >> n) | (value << (32 - n))) & kLow32;
    else
        m.isr = ((m.isr << n) | value) & kLow32;
    m.isr_count = std::min<int64_t>(m.isr_count + n, 32);
    // A push that fails here is no stall, since the bits are already in. The next in instruction
    // waits for room instead.
    if (autopush && m.isr_count >= PushThreshold(m))
        AutoPush(sm, m);
    return {};
}

Outcome Out(int sm, PioStateMachine& m, uint16_t word)
{
    // Autopull refills the OSR before the shift. A stall comes before any register changes, so the
    // instruction can simply be run again.
    if ((m.shiftctrl >> 17 & 1) && m.osr_count >= PullThreshold(m)) {
        if (m.tx_count == 0)
            return kStall;
        m.osr = PopPioFifo(sm, false);
        m.osr_count = 0;
    }
    const int64_t n = pio::BitCountOf(word);
    int64_t value;
    // Shifting right takes the bits from the low end, shifting left from the high end: eight bits
    // of 0xAB000000 are 0 or 0xAB.
    if (m.shiftctrl >> 19 & 1) {
        value = m.osr & Mask(n);
        m.osr = n == 32 ? 0 : m.osr >> n;
    } else {
        value = (m.osr >> (32 - n)) & Mask(n);
        m.osr = (m.osr << n) & kLow32;
    }
    m.osr_count = std::min<int64_t>(m.osr_count + n, 32);
    Outcome outcome;
    switch (pio::OperandA(word)) {
    case pio::kPins:
        WritePioPins(BlockOf(sm), Field(m.pinctrl, 4, 0), std::min(n, Field(m.pinctrl, 25, 20)), value);
        break;
    case pio::kX: m.x = value; break;
    case pio::kY: m.y = value; break;
    case pio::kPc: outcome.new_pc = value % 32; break;
    // The ISR counts as holding n bits after this, whereas a mov to it sets the count to 0.
    case pio::kIsr:
        m.isr = value;
        m.isr_count = n;
        break;
    case pio::kOutExec: outcome.exec = static_cast<uint16_t>(value & 0xFFFF); break;
    default: break;
    }
    return outcome;
}

Outcome PushOrPull(int sm, PioStateMachine& m, uint16_t word)
{
    const bool conditional = word & pio::kIfFullOrEmpty;
    const bool block = word & pio::kBlock;
    if (word & 0x80) {
        // Below the threshold, iffull and ifempty make the instruction complete without effect
        // instead of stalling.
        if (conditional && m.osr_count < PullThreshold(m))
            return {};
        if (m.tx_count > 0) {
            m.osr = PopPioFifo(sm, false);
        } else {
            if (block)
                return kStall;
            // A pull that doesn't block takes X when the FIFO is empty, so a program can keep a
            // default value there.
            m.osr = m.x;
        }
        m.osr_count = 0;
        return {};
    }
    if (conditional && m.isr_count < PushThreshold(m))
        return {};
    if (m.rx_count < GetPioFifoDepth(sm, true))
        PushPioFifo(sm, true, m.isr);
    else if (block)
        return kStall;
    // A push that doesn't block gets here with a full FIFO too, and the ISR value is then lost.
    m.isr = 0;
    m.isr_count = 0;
    return {};
}

Outcome Move(int sm, PioStateMachine& m, uint16_t word)
{
    int64_t value = 0;
    switch (word & 7) {
    case pio::kPins:
        value = static_cast<int64_t>(GatherPinLevels(static_cast<int>(Field(m.pinctrl, 19, 15)), 32));
        break;
    case pio::kX: value = m.x; break;
    case pio::kY: value = m.y; break;
    case pio::kMovStatus: {
        // Bit 4 selects the RX level instead of the TX level. With a limit of 2, one word in the
        // FIFO gives all ones and two words give 0.
        const int64_t level = m.execctrl >> 4 & 1 ? m.rx_count : m.tx_count;
        value = level < Field(m.execctrl, 3, 0) ? kLow32 : 0;
        break;
    }
    case pio::kIsr: value = m.isr; break;
    case pio::kOsr: value = m.osr; break;
    default: break;
    }
    const unsigned operation = word >> 3 & 3;
    if (operation == 1)
        value = ~value & kLow32;
    else if (operation == 2)
        value = ReverseBits32(static_cast<uint32_t>(value));
    Outcome outcome;
    switch (pio::OperandA(word)) {
    case pio::kPins: WritePioPins(BlockOf(sm), Field(m.pinctrl, 4, 0), Field(m.pinctrl, 25, 20), value); break;
    case pio::kX: m.x = value; break;
    case pio::kY: m.y = value; break;
    case pio::kMovExec: outcome.exec = static_cast<uint16_t>(value & 0xFFFF); break;
    case pio::kPc: outcome.new_pc = value % 32; break;
    case pio::kIsr:
        m.isr = value;
        m.isr_count = 0;
        break;
    // A count of 0 means that nothing has been shifted out yet, so the OSR is full again.
    case pio::kOsr:
        m.osr = value;
        m.osr_count = 0;
        break;
    default: break;
    }
    return outcome;
}

Outcome Irq(int sm, PioStateMachine& m, uint16_t word)
{
    const int flag = IrqFlagIndex(sm, word & 0x17);
    if (word & pio::kIrqClear) {
        SetFlag(sm, flag, false);
        return {};
    }
    // An irq wait runs in two parts. The first run raises the flag, notes that in irq_wait and
    // stalls; later runs find irq_wait set and only check whether the flag has been cleared.
    // Without the note each retry would raise the flag again.
    if (m.irq_wait) {
        if (FlagSet(sm, flag))
            return kStall;
        m.irq_wait = 0;
        return {};
    }
    SetFlag(sm, flag, true);
    if (word & pio::kIrqWait) {
        m.irq_wait = 1;
        return kStall;
    }
    return {};
}

Outcome Set(int sm, PioStateMachine& m, uint16_t word)
{
    const int64_t data = pio::OperandB(word);
    switch (pio::OperandA(word)) {
    case pio::kPins: WritePioPins(BlockOf(sm), Field(m.pinctrl, 9, 5), Field(m.pinctrl, 28, 26), data); break;
    case pio::kX: m.x = data; break;
    case pio::kY: m.y = data; break;
    default: break;
    }
    return {};
}

// One instruction, with its side-set first, and its pc and delay steps when it completes.
Outcome ExecuteOne(int sm, uint16_t word)
{
    PioStateMachine& m = g_PioState.machines[sm];
    const int64_t field = pio::DelaySideOf(word);
    const int64_t side_count = Field(m.pinctrl, 31, 29);
    const int64_t delay_bits = side_count > 5 ? 0 : 5 - side_count;
    // The side-set doesn't depend on the outcome, so the pins change even when the instruction
    // stalls.
    SideSet(sm, field, delay_bits);

    Outcome outcome;
    switch (pio::OpcodeOf(word)) {
    case Opcode::Jmp: outcome = Jump(m, word); break;
    case Opcode::Wait: outcome = Wait(sm, m, word); break;
    case Opcode::In: outcome = In(sm, m, word); break;
    case Opcode::Out: outcome = Out(sm, m, word); break;
    case Opcode::PushPull: outcome = PushOrPull(sm, m, word); break;
    case Opcode::Mov: outcome = Move(sm, m, word); break;
    case Opcode::Irq: outcome = Irq(sm, m, word); break;
    case Opcode::Set: outcome = Set(sm, m, word); break;
    }
    // After a stall the pc stays, so a later step fetches the same word. With exec, the word that
    // runs next sets the pc and delay in place of this one.
    if (!outcome.completed || outcome.exec)
        return outcome;
    // A taken jump goes before the wrap, so a jump at the wrap address reaches its own target.
    if (outcome.new_pc)
        m.pc = *outcome.new_pc;
    else if (m.pc == Field(m.execctrl, 16, 12))
        m.pc = Field(m.execctrl, 11, 7);
    else
        m.pc = (m.pc + 1) % 32;
    m.delay = field & Mask(delay_bits);
    return outcome;
}

void ServicePioMachines(int64_t now)
{
    for (int sm = 0; sm < kPioMachineCount; ++sm) {
        PioStateMachine& m = g_PioState.machines[sm];
        PioTickBookkeeping& tick = g_PioState.ticks[sm];
        if (!m.running)
            continue;
        // 0 marks a machine whose time hasn't started, as after ResetPio, so it owes no steps for
        // the time before.
        if (tick.last_tick_ms == 0)
            tick.last_tick_ms = now;
        const int64_t elapsed = now - tick.last_tick_ms;
        tick.last_tick_ms = now;
        // In 128 bits: a fast clock times a long wait, as after a breakpoint, is beyond 64.
        const __int128 owed = tick.remainder + __int128{elapsed} * PioClockHz(m.clock);
        int64_t steps = kMostTickSteps;
        tick.remainder = 0;
        // owed is in thousandths of a step: at 1500 Hz, 3 ms owe 4500, which is four steps with
        // 500 kept for the next call. Beyond the limit the rest is dropped, so that no backlog
        // builds up.
        if (owed / 1000 <= kMostTickSteps) {
            steps = static_cast<int64_t>(owed / 1000);
            tick.remainder = static_cast<int64_t>(owed % 1000);
        }
        // A slow clock still gets one step when at least a millisecond has passed.
        if (steps == 0 && elapsed >= 1)
            steps = 1;
        for (int64_t i = 0; i < steps; ++i)
            StepPioStateMachine(sm);
        tick.instructions += steps;
    }
    // One interrupt can be pending at a time; the lowest machine goes first, and its RX before its
    // TX. The FIFO level is tested, not a change in it, so unread data raises the interrupt again
    // once the pending one is cleared.
    for (int sm = 0; sm < kPioMachineCount && !g_pio_interrupt.pending; ++sm) {
        if (!g_PioState.rx_interrupt[sm].empty() && g_PioState.machines[sm].rx_count > 0)
            RaisePioInterrupt(g_PioState.rx_interrupt[sm]);
        else if (!g_PioState.tx_interrupt[sm].empty() && g_PioState.machines[sm].tx_count < GetPioFifoDepth(sm, false))
            RaisePioInterrupt(g_PioState.tx_interrupt[sm]);
    }
    // A change before the due time keeps its flag, so a later call still shows it.
    if (g_pins_changed && now >= g_pin_display_due) {
        g_pins_changed = false;
        g_pin_display_due = now + kPinDisplayPeriodMs;
        UpdatePinDisplay();
    }
}

// Program memory is left alone, so a program assembled earlier is still there afterwards.
void ResetPio()
{
    for (int sm = 0; sm < kPioMachineCount; ++sm) {
        g_PioState.machines[sm].running = 0;
        ResetPioStateMachine(sm);
        g_PioState.rx_interrupt[sm].clear();
        g_PioState.tx_interrupt[sm].clear();
        g_PioState.ticks[sm] = {};
    }
    g_PioState.irq = {};
    g_pio_interrupt = {};
}

const BackgroundService kService{ServiceOrder::Pio, ServicePioMachines};
const InterruptSource kInterrupt{InterruptPriority::Pio, g_pio_interrupt};
const RunReset kReset{ResetPio, ResetTime::RunStart};

} // namespace

int64_t PioClockHz(double clock)
{
    constexpr double kFastest = 0x1p40;
    // A clock below 1, or one that is not a number, fails the comparison and gives 1. The upper
    // limit keeps the conversion to an integer in range.
    return clock >= 1 ? static_cast<int64_t>(std::min(clock, kFastest)) : 1;
}

void StepPioStateMachine(int sm)
{
    PioStateMachine& m = g_PioState.machines[sm];
    // A delay step uses up the whole step, so an instruction with delay 3 takes four steps.
    if (m.delay > 0) {
        --m.delay;
        return;
    }
    if (m.exec_pending) {
        // Cleared before the call, since a long chain of EXECs can set it again.
        m.exec_pending = false;
        ExecutePioInstruction(sm, m.exec_word);
        return;
    }
    ExecutePioInstruction(sm, g_PioState.memory[BlockOf(sm)][m.pc & 31]);
}

// Returns 1 when the instruction completed or its chain goes on at the next step, and 0 when it
// stalled.
int ExecutePioInstruction(int sm, uint16_t word)
{
    for (int chain = 0;; ++chain) {
        const Outcome outcome = ExecuteOne(sm, word);
        if (!outcome.exec)
            return outcome.completed ? 1 : 0;
        if (chain == kMostExecChain) {
            PioStateMachine& m = g_PioState.machines[sm];
            m.exec_pending = true;
            m.exec_word = *outcome.exec;
            return 1;
        }
        word = *outcome.exec;
    }
}

// Joining gives one FIFO the cells of both, hence 8 instead of 4.
int GetPioFifoDepth(int sm, bool rx)
{
    const int64_t join = g_PioState.machines[sm].shiftctrl >> (rx ? 31 : 30) & 1;
    return join ? 8 : 4;
}

// There is no test for room here: the caller has to compare the count with GetPioFifoDepth first,
// as AutoPush does.
void PushPioFifo(int sm, bool rx, int64_t value)
{
    PioStateMachine& m = g_PioState.machines[sm];
    int64_t& count = rx ? m.rx_count : m.tx_count;
    (rx ? g_PioState.rx : g_PioState.tx)[sm][count++] = value;
}

// The oldest word is in cell 0 and the others move down by one. The caller has to make sure that
// the FIFO isn't empty.
int64_t PopPioFifo(int sm, bool rx)
{
    PioStateMachine& m = g_PioState.machines[sm];
    int64_t& count = rx ? m.rx_count : m.tx_count;
    auto& cells = (rx ? g_PioState.rx : g_PioState.tx)[sm];
    const int64_t head = cells[0];
    std::copy(cells.begin() + 1, cells.end(), cells.begin());
    --count;
    return head;
}

bool RunPioUntilFifoReady(int sm, bool read)
{
    const PioStateMachine& m = g_PioState.machines[sm];
    const auto ready = [&] { return read ? m.rx_count > 0 : m.tx_count < GetPioFifoDepth(sm, false); };
    for (int step = 0; step < kMostWaitSteps; ++step) {
        // Checked before running, so a stopped machine still succeeds when its FIFO is ready
        // already.
        if (ready())
            return true;
        if (!m.running)
            return false;
        StepPioStateMachine(sm);
        ++g_PioState.ticks[sm].instructions;
    }
    return false;
}

void ResetPioStateMachine(int sm)
{
    PioStateMachine& m = g_PioState.machines[sm];
    m.x = m.y = m.isr = m.isr_count = m.osr = m.delay = m.irq_wait = m.tx_count = m.rx_count = 0;
    // 32 bits shifted out means an empty OSR, so the first out with autopull fetches a word
    // instead of shifting zeros.
    m.osr_count = 32;
    m.exec_pending = false;
}

void WritePioPins(int block, int64_t base, int64_t count, int64_t value)
{
    const std::string role = "PIO" + std::to_string(block);
    for (int64_t i = 0; i < count; ++i) {
        // Pin numbers wrap at 32: four pins from base 30 are 30, 31, 0 and 1.
        const auto gp = static_cast<int>((base + i) % 32);
        PinState& pin = g_PinState[gp];
        // A block changes only pins that are assigned to it, so the role has to be PIO0 for block
        // 0. Other pins in the range are passed over without an error.
        if (gp > g_Board.highest_gp || pin.mode != PinMode::Special || pin.role != role)
            continue;
        const bool level = value >> i & 1;
        if (pin.level != level) {
            pin.level = level;
            g_pins_changed = true;
        }
    }
}

uint32_t ReverseBits32(uint32_t value)
{
    uint32_t result = 0;
    for (int i = 0; i < 32; ++i)
        result |= (value >> i & 1) << (31 - i);
    return result;
}

void RaisePioInterrupt(const std::string& routine)
{
    // A pending interrupt isn't replaced, so its routine name stays until it has been handled.
    if (g_pio_interrupt.pending || routine.empty())
        return;
    g_pio_interrupt.routine = routine;
    g_pio_interrupt.pending = true;
}

} // namespace host
