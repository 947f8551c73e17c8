#include "platform/load_instruction.h"

namespace platform {
namespace {

constexpr uint8_t kOperandSizePrefix = 0x66;
// gcc uses it for a pointer made from a 32-bit integer. It changes only how the address is formed, not the operand.
constexpr uint8_t kAddressSizePrefix = 0x67;
constexpr uint8_t kRexWide = 0x08;
constexpr uint8_t kRexHighRegister = 0x04;
constexpr uint8_t kMoveByte = 0x8A;
constexpr uint8_t kMove = 0x8B;
constexpr uint8_t kMoveSignedDoubleword = 0x63;
constexpr uint8_t kTwoByteOpcode = 0x0F;

bool IsIgnoredPrefix(uint8_t byte)
{
    const bool is_segment =
        byte == 0x26 || byte == 0x2E || byte == 0x36 || byte == 0x3E || byte == 0x64 || byte == 0x65;
    return is_segment || byte == kAddressSizePrefix;
}

bool IsExtendingMove(uint8_t second_opcode_byte)
{
    return second_opcode_byte == 0xB6 || second_opcode_byte == 0xB7 || second_opcode_byte == 0xBE ||
           second_opcode_byte == 0xBF;
}

// The bytes of a memory operand: ModRM, SIB and displacement.
int OperandLength(const uint8_t* operand)
{
    const int mode = operand[0] >> 6;
    const bool has_sib = (operand[0] & 7) == 4;
    const int base = operand[has_sib ? 1 : 0] & 7;
    const int displacement = mode == 1 ? 1 : (mode == 2 || base == 5) ? 4 : 0;
    return 1 + has_sib + displacement;
}

} // namespace

std::optional<LoadInstruction> DecodeLoad(const uint8_t* code)
{
    const uint8_t* next = code;
    bool is_16_bit = false;
    for (; IsIgnoredPrefix(*next) || *next == kOperandSizePrefix; ++next)
        is_16_bit |= *next == kOperandSizePrefix;
    const uint8_t rex = (*next & 0xF0) == 0x40 ? *next++ : 0;

    const uint8_t opcode = *next++;
    const bool is_load = opcode == kMoveByte || opcode == kMove || opcode == kMoveSignedDoubleword ||
                         (opcode == kTwoByteOpcode && IsExtendingMove(*next++));
    if (!is_load || *next >> 6 == 3)
        return std::nullopt;

    const int destination = (*next >> 3 & 7) + (rex & kRexHighRegister ? 8 : 0);
    uint64_t kept_bits = 0;
    if (opcode == kMoveByte) {
        if (!rex && destination >= 4)
            return std::nullopt;
        kept_bits = ~uint64_t{0xFF};
    } else if (is_16_bit && !(rex & kRexWide)) {
        kept_bits = ~uint64_t{0xFFFF};
    }
    return LoadInstruction{static_cast<int>(next - code) + OperandLength(next), destination, kept_bits};
}

} // namespace platform
