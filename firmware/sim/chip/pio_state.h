// What the PIO emulator's parts share: a machine's registers and FIFOs as the emulator keeps them, and the
// blocks' pads and IRQ flags. Only firmware/sim/chip includes it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "firmware/editions/edition.h"
#include "firmware/sim/chip/registers.h"

namespace fw::pio_state {

constexpr int kFifoCells = 8;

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

// The emulated blocks. An operation that changes a FIFO, an IRQ flag or a pin sets `s_changed`; one that changes a
// pin sets `s_pins_changed` too.
extern std::array<Block, kPioBlocks> s_pio;
extern bool s_changed;
extern bool s_pins_changed;

inline int TxDepth(uint32_t shiftctrl)
{
    return shiftctrl & kJoinTx ? 8 : shiftctrl & kJoinRx ? 0 : 4;
}
inline int RxDepth(uint32_t shiftctrl)
{
    if (kEdition.is_rp2350 && (shiftctrl & (kRxPut | kRxGet)))
        return 0;
    return shiftctrl & kJoinRx ? 8 : shiftctrl & kJoinTx ? 0 : 4;
}
inline int Threshold(uint32_t bits)
{
    return bits == 0 ? 32 : static_cast<int>(bits);
}
inline int PushThreshold(uint32_t shiftctrl)
{
    return Threshold(Bits(shiftctrl, 24, 20));
}
inline int PullThreshold(uint32_t shiftctrl)
{
    return Threshold(Bits(shiftctrl, 29, 25));
}

// The block's input pins, its window's pin n as bit n, and a write of `count` pins from `base` into its pads.
uint32_t pins_in(int block);
void write_pins(uint32_t& pads, unsigned base, unsigned count, uint32_t value);

struct Outcome {
    bool completed = true;
    bool wrote_pc = false;
    bool exec = false; // OUT EXEC or MOV EXEC gave the machine its next instruction
};

// Runs one instruction on the machine; not completed when it stalls.
Outcome Execute(int block, unsigned sm, uint16_t word);

} // namespace fw::pio_state
