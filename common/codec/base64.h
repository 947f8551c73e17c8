// BASE64 with the standard alphabet, "=" padding and no line breaks. Nothing here allocates or writes a terminator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace common {

// The characters that encoding `bytes` bytes gives.
constexpr std::size_t b64e_size(std::size_t bytes)
{
    return (bytes + 2) / 3 * 4;
}

// The most bytes that decoding `characters` characters can give.
constexpr std::size_t b64d_size(std::size_t characters)
{
    return characters * 3 / 4;
}

// Both return the count written. `out` may be the address of the input itself.
std::size_t b64_encode(std::span<const std::uint8_t> bytes, std::uint8_t* out);

// Lenient: a character outside the alphabet counts as zero and an incomplete last group is ignored.
std::size_t b64_decode(std::span<const std::uint8_t> text, std::uint8_t* out);

} // namespace common
