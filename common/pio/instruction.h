// The PIO instruction word: 3 bits of opcode, 5 of delay and side-set, and two operand fields.
//
//     15..13 opcode   12..8 delay/side-set   7..5 operand A   4..0 operand B
//
// Both engines' assemblers build words with these, and both emulators take words apart with them.
#pragma once

#include <cstdint>
#include <optional>

namespace common::pio {

enum class Opcode : uint8_t { Jmp = 0, Wait = 1, In = 2, Out = 3, PushPull = 4, Mov = 5, Irq = 6, Set = 7 };

// Base words, with the fixed bits that tell apart the instructions that share an opcode.
inline constexpr uint16_t kJmp = 0x0000;
inline constexpr uint16_t kWait = 0x2000;
inline constexpr uint16_t kIn = 0x4000;
inline constexpr uint16_t kOut = 0x6000;
inline constexpr uint16_t kPush = 0x8000;
inline constexpr uint16_t kPull = 0x8080;
inline constexpr uint16_t kMovRx = 0x8010; // the RX FIFO as storage; bit 7 says which way
inline constexpr uint16_t kMov = 0xA000;
inline constexpr uint16_t kIrq = 0xC000;
inline constexpr uint16_t kSet = 0xE000;
inline constexpr uint16_t kNop = 0xA042; // MOV Y, Y

// PUSH, PULL and IRQ flags.
inline constexpr uint16_t kIfFullOrEmpty = 0x40;
inline constexpr uint16_t kBlock = 0x20;
inline constexpr uint16_t kIrqClear = 0x40;
inline constexpr uint16_t kIrqWait = 0x20;
inline constexpr uint16_t kWaitPolarity = 0x80;

// MOV operations, in bits 4..3.
inline constexpr uint16_t kMovInvert = 0x08;
inline constexpr uint16_t kMovReverse = 0x10;

// The operand codes that IN, OUT, SET and MOV share, in bits 7..5 (destinations) or 2..0 (MOV sources).
enum Operand : uint8_t { kPins = 0, kX = 1, kY = 2, kNull = 3, kPindirs = 4, kPc = 5, kIsr = 6, kOsr = 7 };
inline constexpr uint8_t kOutExec = 7;
inline constexpr uint8_t kMovExec = 4;
inline constexpr uint8_t kMovStatus = 5;

constexpr Opcode OpcodeOf(uint16_t word)
{
    return static_cast<Opcode>(word >> 13);
}
constexpr unsigned DelaySideOf(uint16_t word)
{
    return word >> 8 & 0x1F;
}
constexpr unsigned OperandA(uint16_t word)
{
    return word >> 5 & 7;
}
constexpr unsigned OperandB(uint16_t word)
{
    return word & 0x1F;
}
// A bit count of 0 stands for 32.
constexpr unsigned BitCountOf(uint16_t word)
{
    return OperandB(word) == 0 ? 32 : OperandB(word);
}

constexpr uint16_t Encode(uint16_t base, unsigned a, unsigned b)
{
    return static_cast<uint16_t>(base | (a & 7) << 5 | (b & 0x1F));
}

// The delay bits that remain beside `side_bits` of side-set, of which one enables it when it is optional.
constexpr int DelayBits(int side_bits, bool optional)
{
    return 5 - side_bits - (optional ? 1 : 0);
}

// Bits 12..8: the delay in the low bits, the side value above them, and the enable bit on top when side-set is
// optional. The callers have range-checked the delay; the side value is cut to its bits.
constexpr uint16_t DelaySideField(unsigned delay, std::optional<unsigned> side, int side_bits, bool optional)
{
    const int delay_bits = DelayBits(side_bits, optional);
    unsigned field = delay;
    if (side && side_bits > 0)
        field |= (*side & ((1u << side_bits) - 1)) << delay_bits | (optional ? 0x10 : 0);
    return static_cast<uint16_t>((field & 0x1F) << 8);
}

static_assert(DelaySideField(3, 3, 2, true) == 0x1F00);
static_assert(DelaySideField(0, 3, 2, true) == 0x1C00);

} // namespace common::pio
