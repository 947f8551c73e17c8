// What the device windows, and the boxes above them, ask of the shell.
#pragma once

#include "host/interpreter/frontend.h"

namespace host {

// After a change of the recent files, the project, the drive folders, the board or the engine.
void BuildMenuBar();

// After a window was shown or hidden: a module that has come into use gets its menu items.
void RefreshMenuChecks();

void ShowConsoleWindow(bool shown);

// In BOOTSEL mode: takes a UF2 file as the simulated board's new firmware, as if copied to its boot drive.
void UpdateFirmwareFromUf2();

} // namespace host
