// FRAME: a text-mode window system on the console and the display. Firmware thread only.
//
// Drawing statements change cell buffers in memory; FRAME WRITE (and FRAME INPUT while it edits) sends what changed,
// as ANSI escape sequences and code page 437 characters to the serial console, and as characters to the display.
#pragma once

#include "firmware/system/statement_calls.h"

namespace fw {

// closeframe, which closing the files calls too, is declared in firmware/system/statement_calls.h.

// After the heap was wiped: forgets the frame without freeing its blocks.
void ForgetFrames();

} // namespace fw
