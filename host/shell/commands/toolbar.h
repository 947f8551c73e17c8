// The main window's toolbar. UpdateRunControls is declared in the interpreter's frontend.h.
#pragma once

#include "host/toolkit/menus.h"

namespace host {

void CreateMainToolbar();

// With the command's icon.
ui::ToolbarButton MakeToolbarButton(ui::Command command, std::string caption, std::string tip);

} // namespace host
