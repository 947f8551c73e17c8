// The breakpoint file beside each program ("prog.bas.bp"): its line breakpoints, each with the text of its line so
// that it can follow the line when lines above it are added or removed, and its Break On rows.
//
//     ; Quillon breakpoints for prog.bas (B line|text, C on|break on|variable|target)   (ended by CR LF)
//     B 12|total = total + n                                                              (rows ended by LF)
//     C 1|4|A(3)|10
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

// Empty for an untitled program.
std::string BreakpointFilePath(std::string_view program_path);

// The rows that the editor and the grid hold now, and those that a file holds, in the same shape.
std::string FormatBreakpointRows();
std::string ReadBreakpointRows(const std::string& path);

// Lines count from 1. The line that holds the text, the nearest to `line` first and the upper one of two at the
// same distance; `line` itself for an empty text; 0 when no line holds it.
int FindMovedLine(int line, std::string_view text, const std::vector<std::string>& trimmed_lines);

// When the program is left: asks whether to keep what has changed.
void SaveBreakpointFile();

// When a program has been opened: asks whether to load what was kept.
void OfferSavedBreakpoints();

// Gives a core that runs an expanded program the breakpoints kept for one #INCLUDE file. How many it took.
int LoadBreakpointsForFile(const std::string& file_name);

} // namespace host
