// Recognises the x86-64 instructions that load an integer register from memory: MOV, MOVZX, MOVSX and MOVSXD.
#pragma once

#include <cstdint>
#include <optional>

namespace platform {

struct LoadInstruction {
    int length;
    int destination;    // 0 RAX, 1 RCX, 2 RDX, 3 RBX, 4 RSP, 5 RBP, 6 RSI, 7 RDI, 8-15 R8-R15
    uint64_t kept_bits; // of the destination: a load of 8 or 16 bits leaves the rest alone

    bool operator==(const LoadInstruction&) const = default;
};

// Nothing for any other instruction, or for a load into AH, BH, CH or DH.
std::optional<LoadInstruction> DecodeLoad(const uint8_t* code);

} // namespace platform
