// The frame that the device windows share. A feature's Start makes its window with
//
//     CreateDeviceWindow(kWindow, "Quillon - Keypad", {278, 0}, ui::Column({AlwaysOnTopBox(kWindow), keys}));
//     RegisterDeviceWindow(kWindow, {.shown = ShowKeypadStatus});
//
// and gets its menu items, its entry in the Modules window, its close box, the run keys and its saved place.
#pragma once

#include "host/toolkit/window.h"

namespace host {

struct DeviceWindowHooks {
    void (*create)() = nullptr; // for a window that is made when it is first shown
    void (*shown)() = nullptr;  // brings its contents up to date
    void (*hidden)() = nullptr;
};

void RegisterDeviceWindow(ui::Window window, const DeviceWindowHooks& hooks);
void CreateDeviceWindow(ui::Window window, std::string_view title, ui::Size size, ui::Item content);

// Leaves the focus where it is. ShowModuleWindow does the same for a module.
void ShowDeviceWindow(ui::Window window, bool shown);

// Whether it exists or can be made: the windows of some devices are still to come.
bool CanShowDeviceWindow(ui::Window window);

// Shows the window in front and gives it the focus.
void RefreshModuleWindows(ui::Window window);

// The ten windows that have such a box also keep their place and a font in the settings.
ui::Item AlwaysOnTopBox(ui::Window window);
const ui::Font& DeviceWindowFont(ui::Window window);

// Asks for the window's font and gives it to the gadget. False when the user cancels.
bool ChoosePaneFont(ui::Window window, ui::Gadget text);

void RecordDeviceWindowPlaces();
void ResetDeviceWindowPlaces();

// The logs that AddSimulationLogLine and AddDeviceLogLine write, for their windows to create.
inline constexpr ui::Log kActivityLog{ui::HostWindowId::ZeduDevice, 210};
inline constexpr int kActivityLogRows = 300;
inline constexpr ui::Log kIrLog{ui::HostWindowId::IrRemote, 251};
inline constexpr int kIrLogRows = 200;

} // namespace host
