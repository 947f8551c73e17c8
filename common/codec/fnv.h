// The 32-bit FNV-1a hash.
#pragma once

#include <cstdint>

namespace common {

inline constexpr std::uint32_t kFnv1aStart = 0x811C9DC5;

constexpr std::uint32_t Fnv1aStep(std::uint32_t hash, std::uint8_t byte)
{
    return (hash ^ byte) * 16777619;
}

} // namespace common
