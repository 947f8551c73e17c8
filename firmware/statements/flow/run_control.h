// Starting and ending a program.
#pragma once

#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/frontend.h"
#include "firmware/interpreter/text.h"

#pragma GCC visibility push(hidden)

namespace fw {

// KX.CMDLINE$, a string of the language.
extern uint8_t cmdlinebuff[kStringSize];

// Clears the run state, prepares the program at ProgMemory and runs the library's own statements; the statement loop
// then goes on at the program's first line. A faulty program is reported instead, and the result is false.
bool RestartProgram();

// RUN with this argument text.
void do_run(Text arguments, bool lds2 = false);

// Brings back the mouse of OPTION MOUSE if a program has closed it.
void RestartConfiguredMouse();

} // namespace fw

#pragma GCC visibility pop
