// The keyboard shortcuts of the shell's windows.
#pragma once

#include "host/toolkit/window.h"

namespace host {

void AddFloatingPaneShortcuts(ui::Window window);
void AddConsoleShortcuts();

} // namespace host
