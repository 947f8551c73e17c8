// Each module's window, name and menu items.
#pragma once

#include "host/devices/models/modules.h"
#include "host/toolkit/ids.h"

#include <span>
#include <string>

namespace host {

struct ModuleInfo {
    Module module;
    ui::HostWindowId window;
    const char* menu_text;
    ui::Command view_command; // only shows or hides the window
    ui::Command window_command; // also brings it forward
};

// In the order of Module.
std::span<const ModuleInfo> ModuleTable();

// WiFi Sim needs a board with a radio.
bool IsModuleOnBoard(Module module);

// Ticks every module whose window is shown, and gives a text that changes whenever the menus must.
std::string BuildModuleFlagsText();

} // namespace host
