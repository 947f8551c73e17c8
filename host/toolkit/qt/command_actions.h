// Finding the menu items and toolbar buttons of a command.
#pragma once

#include "host/toolkit/ids.h"

#include <QAction>

namespace ui {

// In the open pop-up menu, or else in the menu bar. Its tick is up to date.
QAction* FindMenuAction(Command command);
QAction* FindToolbarAction(Command command);

} // namespace ui
