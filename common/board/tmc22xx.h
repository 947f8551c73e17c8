// The TMC2208 and TMC2209 stepper drivers' single-wire UART: their set-up registers and write datagrams.
//
// The firmware sends these, the host's stepper window decodes them, so both build them here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace common {

inline constexpr uint8_t kTmcGconf = 0x00;
inline constexpr uint8_t kTmcIholdIrun = 0x10;
inline constexpr uint8_t kTmcTpowerdown = 0x11;
inline constexpr uint8_t kTmcTcoolthrs = 0x14;
inline constexpr uint8_t kTmcSgthrs = 0x40;
inline constexpr uint8_t kTmcChopconf = 0x6C;
inline constexpr uint8_t kTmcPwmconf = 0x70;

struct TmcSetup {
    int chip = 2209; // 2208 or 2209
    int address = 0; // 0..3; a 2208 has only 0
    double current_ma = 0;
    int hold_percent = 50;
    int microsteps = 16; // a power of two, 1..256
    double rsense = 0.11; // ohms
    bool stealth = true;
};

struct TmcRegister {
    uint8_t address;
    uint32_t value;
};

// The five registers of a set-up, in the order they are written; nothing for a set-up the chip cannot take.
std::optional<std::array<TmcRegister, 5>> TmcSetupRegisters(const TmcSetup& setup);

// IRUN and IHOLD as IHOLD_IRUN holds them.
inline int TmcIrun(uint32_t ihold_irun)
{
    return ihold_irun >> 8 & 31;
}
inline int TmcIhold(uint32_t ihold_irun)
{
    return ihold_irun & 31;
}

using TmcDatagram = std::array<uint8_t, 8>;

// The CRC-8 of a datagram's first seven bytes, each taken least significant bit first.
uint8_t TmcCrc(const uint8_t* bytes, int count);
TmcDatagram TmcWriteDatagram(int node, uint8_t reg, uint32_t value);

} // namespace common
