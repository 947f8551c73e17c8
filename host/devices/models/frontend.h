// What the device models and the statements that drive them ask of the device windows.
#pragma once

#include "host/devices/models/modules.h"

#include <string_view>

namespace host {

// Whether the module's window is shown.
bool GetModuleFlag(Module module);
void ShowModuleWindow(Module module, bool shown);

// After a program was opened, or the board changed: shows the console, and the windows of the devices that the
// program uses when Open Used Modules On Load is ticked. DetectUsedModules must have run.
void OpenModulesForProgram();

// The console part of it alone, also for a program that is about to run: shows the Console when the program prints
// or reads keys and the Console is hidden. True when it did.
bool ShowConsoleForProgram();

// The Activity log of the Zedu Device window, and the IR Remote's log. Both add the time.
void AddSimulationLogLine(std::string_view text);
void AddDeviceLogLine(std::string_view text);

// The WiFi Sim window's log, which adds the time, and its list, status and sliders after the simulated air changed.
// Nothing while the window is not made.
void AddWifiLogLine(std::string_view text);
void ShowWifiStatus();

enum class SerialDirection : char { ToProgram = '<', FromProgram = '>', Note = '*' };

// The GPS window's status text, after the receiver's connection changed. Nothing while the window is not made.
void ShowGpsStatus();

// The PC's keys that stand for the first game pad's buttons, while the USB gamepad window exists.
void PollGamepadKeys();

// Reads the mouse over the Display window as the touch screen and as the mouse, at most every 15 ms.
void PollDisplayTouch();

// The Serial Terminal's log; the port is 1 or 2, or 0 for a note about neither.
void AppendSerialLog(int port, SerialDirection direction, std::string_view text);

} // namespace host
