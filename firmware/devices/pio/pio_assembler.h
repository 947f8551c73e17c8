// The PIO assembler of PIO ASSEMBLE and the assembler statements (.program, Jmp, Set and the rest).
#pragma once

#include <array>
#include <cstdint>

namespace fw {

inline constexpr int kNoPioInUse = 99;

// The block whose program is being assembled, or kNoPioInUse.
extern int pioinuse;
// The wrap target and wrap line of the program assembled last.
extern int p_wrap_target;
extern int p_wrap;
// The first free line of each block after its last program; entry 3 is the block of the last program.
extern std::array<uint8_t, 4> nextline;

// One line of assembler text for `block`: an instruction, a label or a directive.
void AssemblePioLine(int block, const char* text);

// Whether .program has started a program that .end program has not finished.
bool PioProgramInProgress();

} // namespace fw
