// The host interpreter's PIO assembler: PIO ASSEMBLE lines are collected from .program to .end, then assembled in two
// passes into one block's instruction memory.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace host {

struct PioAssembler {
    std::vector<std::string> lines; // as written, without comments, trimmed
    bool inside = false;
    int target = 0;
    int origin = 0; // kept from one program to the next
    int side_count = 0;
    bool side_opt = false;
    int wrap_target = 0;
    int wrap = 31;
    int next_free = 0;
};

inline PioAssembler g_PioAssembler;

using PioLabels = std::map<std::string, int>;

// One line of PIO ASSEMBLE; `pio` is used only by .program.
void AssemblePioLine(int pio, std::string_view text);
void AssemblePioProgram(bool list);
// The word of one instruction line, or -1 after an error.
int EncodePioInstruction(std::string_view text, const PioLabels& labels);
// The number that the text starts with; `is_number` says whether it was one.
int64_t ParsePioNumber(std::string_view text, bool& is_number);

} // namespace host
