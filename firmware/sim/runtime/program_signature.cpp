// qln_prog_sig: an FNV-1a hash of the stored program, seeded with its address.
#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/sim/runtime/memory.h"

unsigned qln_prog_sig()
{
    constexpr uint32_t kOffsetBasis = 0x811C9DC5;
    constexpr uint32_t kPrime = 16'777'619;
    constexpr size_t kMaxLength = 0x40000;
    // A program ends in zeros, and erased flash follows it.
    constexpr int kEndingZeros = 3;
    constexpr int kEndingErased = 4;

    const uint8_t* program = fw::StoredProgram();
    if (!program)
        return 0;

    uint32_t hash = (fw::AddressOf(program) ^ kOffsetBasis) * kPrime;
    int zeros = 0;
    int erased = 0;
    for (size_t i = 0; i < kMaxLength && zeros < kEndingZeros && erased < kEndingErased; ++i) {
        const uint8_t byte = program[i];
        hash = (hash ^ byte) * kPrime;
        zeros = byte == 0 ? zeros + 1 : 0;
        erased = byte == 0xFF ? erased + 1 : 0;
    }
    return hash;
}
