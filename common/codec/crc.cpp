#include "common/codec/crc.h"

#include <array>

namespace common {
namespace {

std::uint32_t ReverseBits(std::uint32_t value, int width)
{
    std::uint32_t reversed = 0;
    for (int bit = 0; bit < width; ++bit, value >>= 1)
        reversed = reversed << 1 | (value & 1);
    return reversed;
}

// Eight steps of the register for every value of its top byte, so that a long run costs one look-up a byte. The low
// bits of the register cannot reach its top bit within eight steps, so they only shift.
std::array<std::uint32_t, 256> StepTable(const CrcModel& model)
{
    const std::uint32_t top_bit = 1u << (model.width - 1);
    std::array<std::uint32_t, 256> table;
    for (std::uint32_t index = 0; index < table.size(); ++index) {
        std::uint32_t value = index << (model.width - 8);
        for (int bit = 0; bit < 8; ++bit)
            value = (value & top_bit) ? (value << 1) ^ model.polynomial : value << 1;
        table[index] = value & model.Mask();
    }
    return table;
}

// The same for a model that takes the lowest bit of each byte first, stepping a mirror image of the register to the
// right, so that no byte needs mirroring.
std::array<std::uint32_t, 256> MirroredStepTable(const CrcModel& model)
{
    const std::uint32_t polynomial = ReverseBits(model.polynomial, model.width);
    std::array<std::uint32_t, 256> table;
    for (std::uint32_t index = 0; index < table.size(); ++index) {
        std::uint32_t value = index;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ polynomial : value >> 1;
        table[index] = value;
    }
    return table;
}

} // namespace

void Crc::Add(std::span<const std::uint8_t> bytes)
{
    const int shift = model_.width - 8;
    // Below this, making the table costs more than it saves.
    constexpr size_t kTableWorthIt = 512;
    if (bytes.size() >= kTableWorthIt && model_.reflect_in) {
        const std::array<std::uint32_t, 256> table = MirroredStepTable(model_);
        std::uint32_t mirrored = ReverseBits(register_, model_.width);
        for (const std::uint8_t byte : bytes)
            mirrored = (mirrored >> 8) ^ table[(mirrored ^ byte) & 0xFF];
        register_ = ReverseBits(mirrored, model_.width);
        return;
    }
    if (bytes.size() >= kTableWorthIt) {
        const std::array<std::uint32_t, 256> table = StepTable(model_);
        for (const std::uint8_t byte : bytes)
            register_ = ((register_ << 8) ^ table[((register_ >> shift) ^ byte) & 0xFF]) & model_.Mask();
        return;
    }
    const std::uint32_t top_bit = 1u << (model_.width - 1);
    for (const std::uint32_t byte : bytes) {
        register_ ^= (model_.reflect_in ? ReverseBits(byte, 8) : byte) << shift;
        for (int bit = 0; bit < 8; ++bit)
            register_ = (register_ & top_bit) ? (register_ << 1) ^ model_.polynomial : register_ << 1;
        register_ &= model_.Mask();
    }
}

std::uint32_t Crc::Value() const
{
    const std::uint32_t value = model_.reflect_out ? ReverseBits(register_, model_.width) : register_;
    return (value ^ model_.final_xor) & model_.Mask();
}

std::uint32_t CrcOf(const CrcModel& model, std::span<const std::uint8_t> bytes)
{
    Crc crc(model);
    crc.Add(bytes);
    return crc.Value();
}

} // namespace common
