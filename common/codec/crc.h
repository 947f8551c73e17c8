// Cyclic redundancy checks of 8 to 32 bits with every parameter chosen by the caller.
#pragma once

#include <cstdint>
#include <span>

namespace common {

struct CrcModel {
    int width; // bits, 8 to 32
    std::uint32_t polynomial;
    std::uint32_t initial = 0;
    std::uint32_t final_xor = 0;
    bool reflect_in = false;
    bool reflect_out = false;

    constexpr std::uint32_t Mask() const { return UINT32_MAX >> (32 - width); }
};

// What MATH(CRC8 ...) and its siblings compute when a program names no parameters.
inline constexpr CrcModel kCrc8{8, 0x07};
inline constexpr CrcModel kCrc12{12, 0x80D};
inline constexpr CrcModel kCrc16{16, 0x1021};
inline constexpr CrcModel kCrc32{32, 0x04C11DB7};

// A running check, for data that arrives in pieces.
class Crc {
public:
    explicit Crc(const CrcModel& model) : model_(model), register_(model.initial & model.Mask()) {}

    void Add(std::span<const std::uint8_t> bytes);
    std::uint32_t Value() const;

private:
    CrcModel model_;
    std::uint32_t register_;
};

std::uint32_t CrcOf(const CrcModel& model, std::span<const std::uint8_t> bytes);

} // namespace common
