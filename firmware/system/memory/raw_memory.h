// Reading and writing the simulated board's memory at a 32-bit address, for PEEK, POKE and MEMORY.
//
// Addresses are not checked: on the board a wild one ends in a hard fault, and here the fault handler restarts the
// firmware in the same way. Reads of the boot ROM (below 0x8000) fault too, and the handler completes them as zeros,
// which it can do only for plain integer loads; so every read here is a volatile integer load, floats included.
#pragma once

#include <bit>
#include <cstdint>

#include "firmware/interpreter/text.h"
#include "firmware/sim/chip/registers.h"
#include "firmware/sim/runtime/memory.h" // AddressOf
#include "firmware/sim/sdk/dma.h"

namespace fw {

// The low 32 bits of the integer expression: the address as PEEK and POKE take it. The two are the same.
uint32_t GetPeekAddr(Text text);
uint32_t GetPokeAddr(Text text);

// Address 0 is the boot ROM's first byte, which a program may well read: no sanitizer should call that a fault.
template <typename T>
requires(std::is_integral_v<T>) [[gnu::no_sanitize("null")]] T LoadAt(uint32_t address)
{
    return *reinterpret_cast<const volatile T*>(uintptr_t{address});
}

// A word stored into the DMA block has its side effect, as on the chip: a channel may start, or stop.
inline bool IsDmaRegister(uint32_t address)
{
    return address >= sim_ahb && address < sim_ahb + sizeof(DmaRegisters);
}

template <typename T>
requires(std::is_integral_v<T>) [[gnu::no_sanitize("null")]] void StoreAt(uint32_t address, T value)
{
    if constexpr (sizeof(T) == sizeof(uint32_t)) {
        if (IsDmaRegister(address) && address % 4 == 0)
            return qln_dma_store(*reinterpret_cast<Register*>(uintptr_t{address}), value);
    }
    *reinterpret_cast<volatile T*>(uintptr_t{address}) = value;
}

inline double LoadFloatAt(uint32_t address)
{
    return std::bit_cast<double>(LoadAt<uint64_t>(address));
}

inline void StoreFloatAt(uint32_t address, double value)
{
    StoreAt(address, std::bit_cast<uint64_t>(value));
}

} // namespace fw
