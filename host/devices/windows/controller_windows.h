// The windows of the Wii controller and the USB game pads, for the menus and the Modules window.
#pragma once

#include "host/devices/models/peripherals/game_controllers.h"

namespace host {

// Shows the Wii window for the controller that it simulates, every control up to date.
void OpenWiiWindow();

// The Wii menu choice: makes the window simulate that kind, buttons let go and axes at rest, and shows it.
void ToggleWiiWindow(WiiKind kind);

// Shows the USB gamepad window, without the focus, for the channel that it shows.
void OpenUsbGamepadWindow();

// The axis and button texts of the channel that the window shows.
void ShowGamepadValues();

} // namespace host
