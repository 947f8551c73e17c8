// Line breakpoints: editor markers, and the map that lets a breakpoint on a SUB or FUNCTION header stop the run at
// the routine's first code line each time it is called. Lines count from 1. HasBreakpointAt and
// RebuildRoutineBreakpointMap are declared in the interpreter's frontend.h.
#pragma once

#include "host/interpreter/engine.h"

#include <string_view>

namespace host {

// SUB or FUNCTION, with or without STATIC before it.
bool IsRoutineHeader(int line);

// Of a routine header, its first code line; of any other line, or a header with no code after it, the line itself.
int BreakTargetLine(int line);

// Blank lines, comments, CSUB and END SUB / FUNCTION take none.
bool CanHoldBreakpoint(int line);

// Sets or removes one, says so in the status bar, and tells a running core.
void ToggleBreakpoint(int line);

// Removes every breakpoint, also from a running core.
void ClearBreakpointMarkers();

// IsBreakpointLine and GetEngineBreakpoints are declared in the interpreter's engine.h: an expanded program has
// its own set of lines, and its #INCLUDE files their own breakpoints.

// A breakpoint of the expanded program that the core runs.
void NoteExpandedBreakpoint(int core_line);

} // namespace host
