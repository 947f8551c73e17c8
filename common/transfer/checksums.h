// The checks of the serial transfer protocols, table driven because they run over every byte of a file.
#pragma once

#include <cstdint>
#include <span>

namespace common {

// CRC-16/XMODEM: polynomial 0x1021, initial 0, most significant bit first, no final inversion. Feeding a received
// block together with its two CRC bytes (high first) gives 0 when it checks.
std::uint16_t Crc16Xmodem(std::span<const std::uint8_t> bytes, std::uint16_t crc = 0);
std::uint16_t Crc16XmodemByte(std::uint16_t crc, std::uint8_t byte);

// The IEEE 802.3 CRC-32, as a running register: start at kCrc32Initial, invert the register for the check value.
// A frame fed together with its four check bytes (low first) leaves kCrc32Residue.
inline constexpr std::uint32_t kCrc32Initial = 0xFFFFFFFF;
inline constexpr std::uint32_t kCrc32Residue = 0xDEBB20E3;
std::uint32_t Crc32Update(std::uint32_t reg, std::span<const std::uint8_t> bytes);
std::uint32_t Crc32UpdateByte(std::uint32_t reg, std::uint8_t byte);
inline std::uint32_t Crc32Of(std::span<const std::uint8_t> bytes) { return ~Crc32Update(kCrc32Initial, bytes); }

// The 8-bit sum of XMODEM's checksum mode.
std::uint8_t ByteSum(std::span<const std::uint8_t> bytes);

} // namespace common
