// The menu bar. BuildMenuBar and RefreshMenuChecks are declared in the device windows' frontend.h.
#pragma once

#include "host/toolkit/menus.h"

namespace host {

ui::Menu BoardMenuItems();

} // namespace host
