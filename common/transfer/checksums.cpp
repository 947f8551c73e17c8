/*
 * Computes the CRCs and the byte sum of the transfer protocols. Both tables are built at compile
 * time and hold the effect of eight shifts for each byte value, so a byte costs one lookup. The
 * CRC functions over a span repeat the byte functions, so data may come in pieces if the last
 * result is passed back in.
 */
#include "common/transfer/checksums.h"

#include <array>

namespace common {
namespace {

constexpr std::array<std::uint16_t, 256> kCrc16Table = [] {
    std::array<std::uint16_t, 256> table{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::uint16_t crc = static_cast<std::uint16_t>(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
        table[byte] = crc;
    }
    return table;
}();

constexpr std::array<std::uint32_t, 256> kCrc32Table = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        // This CRC takes the lowest bit first, so it shifts right and has the polynomial's bits
        // reversed.
        std::uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? crc >> 1 ^ 0xEDB88320 : crc >> 1;
        table[byte] = crc;
    }
    return table;
}();

} // namespace

std::uint16_t Crc16XmodemByte(std::uint16_t crc, std::uint8_t byte)
{
    // The register's top byte picks the entry: from 0, byte 0x01 gives 0x1021. The cast drops what
    // the shift moved past bit 15.
    return static_cast<std::uint16_t>(crc << 8 ^ kCrc16Table[(crc >> 8 ^ byte) & 0xFF]);
}

std::uint16_t Crc16Xmodem(std::span<const std::uint8_t> bytes, std::uint16_t crc)
{
    for (const std::uint8_t byte : bytes)
        crc = Crc16XmodemByte(crc, byte);
    return crc;
}

std::uint32_t Crc32UpdateByte(std::uint32_t reg, std::uint8_t byte)
{
    return reg >> 8 ^ kCrc32Table[(reg ^ byte) & 0xFF];
}

std::uint32_t Crc32Update(std::uint32_t reg, std::span<const std::uint8_t> bytes)
{
    for (const std::uint8_t byte : bytes)
        reg = Crc32UpdateByte(reg, byte);
    return reg;
}

std::uint8_t ByteSum(std::span<const std::uint8_t> bytes)
{
    unsigned sum = 0;
    for (const std::uint8_t byte : bytes)
        sum += byte;
    return static_cast<std::uint8_t>(sum);
}

} // namespace common
