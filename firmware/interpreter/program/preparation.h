// Preparing the program and the library for running: finding their routines, TYPEs, labels, fonts and IF blocks.
// It happens before every prompt and every run, and its results last until the heap is wiped.
#pragma once

#include "firmware/interpreter/text.h"

#pragma GCC visibility push(hidden)

namespace fw {

inline constexpr int kMaxRoutines = 512;

// The SUB, FUNCTION and CSUB statements, the library's first. The entry behind the last is null.
extern Text subfun[kMaxRoutines + 1];

extern bool ProgramValid; // the last preparation succeeded

// Returns 0, or 1 for a faulty program. `report` is for a program about to run: faults that could be passed over
// count as well, and the statement stream is compiled.
int PrepareProgram(bool report);

// Prints the fault that the last preparation found, with its line.
void PrintPreprogramError();

// Prints "[n] " or "[LIBRARY] " and the line that holds the position, if there is one.
void PrintFaultyLine(Text position);

// PrepareProgram(true), printing any fault. True when the program may run.
bool PrepareForRun();

// Drops all that the last preparation found.
void ForgetPreparedProgram();

// The symbol bindings, the name index and the IF table: what a preparation keeps on the heap.
void FreePreparedTables();
void RebuildPreparedTables();

// Frees those and the variable chunks, to make room for one large buffer. No variable may exist.
void HeapReleaseForBuffer();

// Enters the fonts of the library (null when none is in use) and of the program in the display's font table, and
// selects another font if the current one has gone. The display's fonts define it (graphics/text/program_fonts.cpp).
void LoadProgramFonts(Text library, Text program);

} // namespace fw

#pragma GCC visibility pop
