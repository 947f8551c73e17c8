// The debugger's side of a run on the firmware core, which parks its firmware thread at the start of a program line
// until the host lets it go. Lines are those of the program that the core runs.
#pragma once

#include "host/interpreter/core/run/debugging.h"

#include <string>

namespace host {

// The line at which the core was last seen parked; 0 for none.
inline int g_CorePausedLine = 0;

// Set by a Step or a Pause before the core program has begun, so that it stops on its first line.
inline bool g_StartPaused = false;

// When the still unanswered pause request was made; 0 for none.
inline int64_t g_CorePauseRequestTime = 0;

void PauseCoreRun();
void ResumeCoreRun();
void StepCoreRun(StepMode mode);

// ", called from line 7, from line 2"; empty when the core is in no routine.
std::string FormatCoreCallStack();

} // namespace host
