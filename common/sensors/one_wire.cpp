/*
 * Computes the 1-Wire check byte one bit at a time and uses it to complete the ROM code of a
 * simulated thermometer.
 */
#include "common/sensors/one_wire.h"

#include <algorithm>

namespace common {

uint8_t OneWireCrc8Step(uint8_t crc, uint8_t byte)
{
    constexpr uint8_t kReflectedPolynomial = 0x8C;
    for (int bit = 0; bit < 8; ++bit, byte >>= 1)
        crc = ((crc ^ byte) & 1) ? (crc >> 1) ^ kReflectedPolynomial : crc >> 1;
    return crc;
}

uint8_t ComputeOneWireCrc8(std::span<const uint8_t> bytes)
{
    uint8_t crc = 0;
    for (const uint8_t byte : bytes)
        crc = OneWireCrc8Step(crc, byte);
    return crc;
}

std::array<uint8_t, 8> SimulatedRomCode(uint8_t family)
{
    std::array<uint8_t, 8> rom{family};
    std::ranges::copy(kSimulatedRomSerial, rom.begin() + 1);
    // Comes last, since the check covers the family and serial bytes already in place.
    rom[7] = ComputeOneWireCrc8(std::span(rom).first(7));
    return rom;
}

} // namespace common
