#include "common/codec/crc.h"

namespace common {
namespace {

std::uint32_t ReverseBits(std::uint32_t value, int width)
{
    std::uint32_t reversed = 0;
    for (int bit = 0; bit < width; ++bit, value >>= 1)
        reversed = reversed << 1 | (value & 1);
    return reversed;
}

} // namespace

void Crc::Add(std::span<const std::uint8_t> bytes)
{
    const std::uint32_t top_bit = 1u << (model_.width - 1);
    for (const std::uint32_t byte : bytes) {
        register_ ^= (model_.reflect_in ? ReverseBits(byte, 8) : byte) << (model_.width - 8);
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
