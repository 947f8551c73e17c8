// The control bytes of XMODEM and YMODEM, which the senders and the receivers on both sides of a link speak.
#pragma once

#include <cstdint>

namespace common {

inline constexpr std::uint8_t kSOH = 0x01; // a block of 128 bytes follows
inline constexpr std::uint8_t kSTX = 0x02; // a block of 1024 bytes follows
inline constexpr std::uint8_t kEOT = 0x04;
inline constexpr std::uint8_t kACK = 0x06;
inline constexpr std::uint8_t kNAK = 0x15; // from a receiver that waits: also asks for the 8-bit checksum
inline constexpr std::uint8_t kCAN = 0x18;
inline constexpr std::uint8_t kPadding = 0x1A; // Ctrl-Z, which fills the last block of a text
inline constexpr std::uint8_t kCrcRequest = 'C';

} // namespace common
