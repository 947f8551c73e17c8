/*
 * Runs DecodeLoad over x86-64 machine code and compares the instruction length, the destination
 * register number and the mask of register bits that the load leaves alone. Register-to-register
 * moves, stores, vector loads and loads into AH give no result.
 */
#include <gtest/gtest.h>
#include <vector>

#include "platform/load_instruction.h"

namespace platform {
namespace {

TEST(LoadInstruction, DecodesPlainLoadsAndNothingElse)
{
    // Loads into 8-bit and 16-bit registers keep the bits above them, while a 32-bit load clears
    // the upper half, so its mask is 0.
    constexpr uint64_t kAbove8 = ~uint64_t{0xFF};
    constexpr uint64_t kAbove16 = ~uint64_t{0xFFFF};
    const struct {
        const char* text;
        std::vector<uint8_t> code;
        std::optional<LoadInstruction> expected;
    } kCases[] = {
        {"movzx eax, byte [rdi]", {0x0F, 0xB6, 0x07}, {{3, 0, 0}}},
        {"movsx r9, word [rbp+8]", {0x4C, 0x0F, 0xBF, 0x4D, 0x08}, {{5, 9, 0}}},
        {"movsxd rdx, [rax]", {0x48, 0x63, 0x10}, {{3, 2, 0}}},
        {"mov cx, [rsp]", {0x66, 0x8B, 0x0C, 0x24}, {{4, 1, kAbove16}}},
        {"movzx eax, word [edx]", {0x67, 0x0F, 0xB7, 0x02}, {{4, 0, 0}}},
        {"mov eax, fs:[0]", {0x64, 0x8B, 0x04, 0x25, 0, 0, 0, 0}, {{8, 0, 0}}},
        {"mov rbx, [rip+0]", {0x48, 0x8B, 0x1D, 0, 0, 0, 0}, {{7, 3, 0}}},
        {"mov esi, [rax+rcx+256]", {0x8B, 0xB4, 0x08, 0, 1, 0, 0}, {{7, 6, 0}}},
        {"mov sil, [rax]", {0x40, 0x8A, 0x30}, {{3, 6, kAbove8}}},
        {"mov ah, [rax]", {0x8A, 0x20}, {}},
        {"mov eax, ecx", {0x8B, 0xC1}, {}},
        {"mov [rax], eax", {0x89, 0x00}, {}},
        {"movups xmm0, [rax]", {0x0F, 0x10, 0x00}, {}},
    };
    for (const auto& [text, code, expected] : kCases)
        EXPECT_EQ(DecodeLoad(code.data()), expected) << text;
}

} // namespace
} // namespace platform
