// What fills the main window: the code pane and, right of it, the board, Variables, Pins In Use and Watch.
// LayoutMainWindow is declared in the bridge's frontend.h.
#pragma once

#include "host/toolkit/layout.h"

namespace host {

ui::Item CreateMainPanes();

void ShowWatchPane(bool shown);

} // namespace host
