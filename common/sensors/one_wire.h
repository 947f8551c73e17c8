// What the simulated 1-Wire thermometers of both engines share: their check byte and their ROM code.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace common {

// The bus's CRC-8: x^8 + x^5 + x^4 + 1, least significant bit first, from 0. A block followed by its CRC checks to 0.
uint8_t ComputeOneWireCrc8(std::span<const uint8_t> bytes);
// One byte more of a running check.
uint8_t OneWireCrc8Step(uint8_t crc, uint8_t byte);

inline constexpr uint8_t kDs18b20Family = 0x28;

// Every simulated thermometer has the same serial.
inline constexpr std::array<uint8_t, 6> kSimulatedRomSerial = {0x51, 0x55, 0x49, 0x4C, 0x4C, 0x00};

// Family, serial and CRC.
std::array<uint8_t, 8> SimulatedRomCode(uint8_t family = kDs18b20Family);

} // namespace common
