// What the services, the devices, the graphics and the storage ask of the statements above them: the start and end of
// a run, PRINT's output, READ's position, FRAME's clean-up, MATH's PID channels and random seed, and the program's
// flags. Each is defined by the statement named beside it, whose header includes this one where the statements use
// it too. Firmware thread only.
#pragma once

#include <cstdint>
#include <string_view>

#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/frontend.h"
#include "firmware/interpreter/text.h"

namespace fw {

#pragma GCC visibility push(hidden)

// Starting a program (statements/flow/run_control.h).
// KX.CMDLINE$, a string of the language.
extern uint8_t cmdlinebuff[kStringSize];

// Clears the run state, prepares the program at ProgMemory and runs the library's own statements; the statement loop
// then goes on at the program's first line. A faulty program is reported instead, and the result is false.
bool RestartProgram();

// RUN with this argument text.
void do_run(Text arguments, bool lds2 = false);

// Brings back the mouse of OPTION MOUSE if a program has closed it.
void RestartConfiguredMouse();

#pragma GCC visibility pop

// Setting the variables, the loops and the heap aside while something else needs the memory
// (statements/flow/context.h).
void SaveContext();

// "Internal error" when no context has been saved since the firmware started.
void RestoreContext(bool keep_file = false);

// PRINT's output (statements/io/print.h).
// When the text starts with "#n" or "#n,", sends all console output to that file until `ConsoleRedirect` is cleared.
// Returns the rest of the text.
Text OutputRedirect(Text text);

// Prints through KXputchar, so any byte may occur.
void PrintText(std::string_view text);

// READ's position (statements/io/data_statements.h): back to the first DATA of the program.
void RewindData();

// FRAME (statements/frames/frames.h): frees the frame, its panels and overlays, and sends nothing. END, RUN and CLOSE
// call it; FRAME CREATE may follow.
void closeframe();

// MATH's PID controllers (statements/math/pid_channels.h), each of which calls a BASIC interrupt routine at its own
// rate. The routine of the first channel whose time has come, which starts its next period; else null.
Text TakeDuePidRoutine();
bool AnyPidChannelActive();
void ClearPidChannels();

// The generator behind MATH(RAND) (statements/math/math_random.h), when a run ends or starts.
void ForgetMathRandomSeed();

// The program's 64 flags, which FLAG sets and FLAG(n) and KX.FLAGS read (statements/variables/partial_assignment.cpp).
extern uint64_t g_flag;

} // namespace fw
