// Turns program text into the line table. PrepareProgramText cuts it into statements, and PrescanProgram, which must
// follow, links their blocks and finds the routines.
#pragma once

#include "host/interpreter/core/program/program_lines.h"

#include <array>
#include <optional>

namespace host {

// Never fails: what is wrong is left for the pre-scan and the checker to report.
void PrepareProgramText(std::string_view text);

// False after it has reported the first problem.
bool PrescanProgram();
void ReportPrescanError(int index, std::string_view message);

// The first label that repeats an earlier one.
struct DuplicateLabel {
    int source_line;
    std::string text; // with its colon
};

inline std::optional<DuplicateLabel> g_DuplicateLabel;

// Bad words in the program's CSUB blocks, by source line.
inline std::map<int, std::string> g_PreparedProblems;

// The DEFINEFONT blocks of the library and the program, by font number; empty where the built-in font, or none, holds.
// Each is as the board stores it: width, height, first character and character count, then the glyphs' bits.
inline constexpr int kFontSlots = 16;
inline std::array<std::vector<uint8_t>, kFontSlots + 1> g_DefinedFonts;

// Fills the CSUB tables, g_PreparedProblems and g_DefinedFonts from the text's blocks, and blanks their lines.
void ExtractCsubAndFontBlocks(std::vector<std::string>& lines);

struct CheckProblem {
    int source_line;
    std::string message;

    bool operator==(const CheckProblem&) const = default;
};

inline std::vector<CheckProblem> g_CheckProblems;

// While it is set, the pre-scan adds its problem to g_CheckProblems and shows nothing.
inline bool g_CheckMode = false;

// The same problem is listed once, and at most 200 are kept.
void AddCheckProblem(int source_line, std::string_view message);

} // namespace host
