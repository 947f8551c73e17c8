// The host interpreter as an Engine: it runs the editor's program itself, in slices of the main loop's turns.
#pragma once

#include "host/interpreter/engine.h"

namespace host {

Engine& GetHostEngine();

// The Command box's statements and the board's presets run on the host interpreter, whichever engine has the run.
bool IsHostAtCommandPrompt();
bool IsHostInsideStatement();

} // namespace host
