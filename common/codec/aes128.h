// AES-128 in the ECB, CBC and CTR modes, in place and without padding.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace common {

inline constexpr std::size_t kAesBlockSize = 16;

// A key, an initialisation vector or one block of data.
using AesBlock = std::array<std::uint8_t, kAesBlockSize>;

enum class AesMode { Ecb, Cbc, Ctr };
enum class AesDirection { Encrypt, Decrypt };

// `data` holds a whole number of blocks. ECB ignores the vector; CTR counts it up as one big-endian number.
void Aes128(AesDirection direction, AesMode mode, const AesBlock& key, AesBlock vector, std::span<std::uint8_t> data);

} // namespace common
