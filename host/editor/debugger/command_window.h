// The Command and Breakpoints window: the command box and the Break On grid (their gadgets are in main_gadgets.h).
#pragma once

namespace host {

// Narrows the window to that width, down to the least that its grid needs, or widens it back, up to its usual
// width; gives the width that it took.
int FitCommandWindowWidth(int window_width);

// Shows the rows up to one beyond the last that has a variable, and an index box beside each whole array.
void FitBreakOnGrid();

// The row whose lamp is lit, or -1. SetHitBreakOnRow is declared in the interpreter's frontend.h.
int HitBreakOnRow();

} // namespace host
