// The host interpreter as an Engine: it runs the editor's program itself, in slices of the main loop's turns.
#pragma once

#include "host/interpreter/engine.h"

namespace host {

Engine& GetHostEngine();

} // namespace host
