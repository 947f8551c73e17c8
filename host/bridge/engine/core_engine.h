// The firmware core as an Engine. The debugger's side of a run on it parks the firmware thread at the start of a
// program line until the host lets it go; lines are those of the program that the core runs.
#pragma once

#include "host/interpreter/engine.h"

namespace host {

Engine& GetCoreEngine();

// The core has been reset: when the panes show it, its pins are off and its variables are gone.
void ShowCoreWasReset();

// Set by a Step or a Pause before the core program has begun, so that it stops on its first line.
inline bool g_StartPaused = false;

} // namespace host
