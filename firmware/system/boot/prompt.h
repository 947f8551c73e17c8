// The prompt loop, to which every error, END, break and finished command comes back by a long jump.
#pragma once

#include <cstdint>

#include "firmware/interpreter/frontend.h"

#pragma GCC visibility push(hidden)

namespace fw {

// Abandons the running command line and runs the one now in `tknbuf` in its place, as EXECUTE "RUN" does.
[[noreturn]] void RunNewCommandLine();

// RUN really started a program, so END's clean-up is due when the command line is done.
extern bool ProgramRunStarted;

// Where CONTINUE resumes.
extern const uint8_t* ContinuePoint;
extern int ContinueLocalIndex;

// Prints "> " or runs SUB KX.PROMPT, and returns the width of what it printed.
int PrintPrompt();

// For start-up, before there is a prompt loop to go back to: an error is reported, and ends only this step.
void RunCatchingErrors(void (*step)());

// Runs KX.STARTUP and the autorun program, then the prompt loop.
[[noreturn]] void RunPromptLoop();

} // namespace fw

#pragma GCC visibility pop
