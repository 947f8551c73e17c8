// The toolbars' icons, drawn in a square of 24 units.
#pragma once

#include "host/toolkit/ids.h"
#include "host/toolkit/painter.h"

namespace host {

// Draws nothing for a command that has no icon.
void DrawToolbarIcon(ui::Painter& painter, ui::Command command);

void DrawApplicationIcon(ui::Painter& painter);

} // namespace host
