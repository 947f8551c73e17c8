// What fills the main window: the code pane and, right of it, the board, Variables, Pins In Use and Watch.
// LayoutMainWindow is declared in the bridge's frontend.h, ShowWatchPane in the editor's.
#pragma once

#include "host/toolkit/layout.h"

namespace host {

ui::Item CreateMainPanes();

} // namespace host
