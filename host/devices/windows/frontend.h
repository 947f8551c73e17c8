// What the device windows, and the boxes above them, ask of the shell.
#pragma once

#include "host/interpreter/frontend.h"

namespace host {

// After a window was shown or hidden: a module that has come into use gets its menu items.
void RefreshMenuChecks();

} // namespace host
