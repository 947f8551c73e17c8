// The Modules window: which simulated devices' windows are open. A tick is an open window, so that USE SELECTED
// opens what is ticked and closes the rest.
#include "host/devices/models/board.h"
#include "host/devices/models/frontend.h"
#include "host/devices/windows/device_window.h"
#include "host/devices/windows/frontend.h"
#include "host/devices/windows/module_table.h"
#include "host/toolkit/desktop.h"
#include "host/toolkit/events.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/keys.h"
#include "host/toolkit/layout.h"
#include "host/toolkit/window.h"

#include <algorithm>

namespace host {
namespace {

constexpr ui::Window kWindow{ui::HostWindowId::Modules};
constexpr ui::CheckBox kFirstBox{kWindow, 520}; // the box of module kind k is kFirstBox + (k - 1)
constexpr ui::Button kDeselectAll{kWindow, 537};
constexpr ui::Button kUseSelected{kWindow, 538};

constexpr int kBoxWidth = 210;
constexpr int kBoxHeight = 20;
constexpr int kBoxPitch = 22;
constexpr int kFrameRoom = 32; // a window manager's title bar and borders

// The names as the window lists them; the menus have their own, with shortcut letters.
constexpr const char* kModuleNames[kModuleCount] = {
    "Serial Terminal",
    "I2C Devices",
    "Servos",
    "WS2812 LEDs",
    "Keypad",
    "Pulse / Distance",
    "Temperature / Humidity",
    "IR Remote",
    "WiFi Sim",
    "Display (LCD panel)",
    "Camera",
    "GPS",
    "Stepper Motors / TMC22xx",
    "Wii Controller",
    "USB Gamepad / Mouse",
    "Character LCD",
    "I2C Master (I2C SLAVE)",
};

ui::CheckBox BoxOf(Module module)
{
    return kFirstBox + (int(module) - 1);
}

void OnModulesWindowToggle()
{
    if (!kWindow.Exists())
        return;
    for (const ModuleInfo& info : ModuleTable()) {
        const ui::CheckBox box = BoxOf(info.module);
        if (!box.Exists() || box.IsTicked() == GetModuleFlag(info.module))
            continue;
        g_ModuleShown[info.module] = box.IsTicked();
        ShowModuleWindow(info.module, box.IsTicked());
    }
    kWindow.Destroy();
    BuildMenuBar();
}

void DeselectAll()
{
    for (const ModuleInfo& info : ModuleTable())
        BoxOf(info.module).SetTicked(false);
}

void ModulesDialog()
{
    if (kWindow.Exists())
        kWindow.Destroy();
    std::vector<ui::Item> boxes;
    int y = 6;
    for (const ModuleInfo& info : ModuleTable()) {
        if (!IsModuleOnBoard(info.module))
            continue;
        boxes.push_back(BoxOf(info.module)
                            .Create(kModuleNames[int(info.module) - 1], GetModuleFlag(info.module))
                            .At(10, y, kBoxWidth, kBoxHeight));
        y += kBoxPitch;
    }
    boxes.push_back(ui::Separator().At(10, y + 2, kBoxWidth, 2));
    boxes.push_back(kDeselectAll.Create("DESELECT ALL").At(10, y + 8, kBoxWidth, 24).OnClick(DeselectAll));
    boxes.push_back(
        kUseSelected.CreateDefault("USE SELECTED").At(10, y + 38, kBoxWidth, 24).OnClick(OnModulesWindowToggle));
    kWindow.Create("Modules", {kBoxWidth + 20, y + 74}, ui::WindowStyle::Dialog, ui::Fixed(std::move(boxes)));
    kWindow.OnClose([] { kWindow.Destroy(); });
    kWindow.AddShortcut(ui::Key::Return, ui::Command::ModulesReturn);
    kWindow.AddShortcut(ui::Key::Escape, ui::Command::ModulesEscape);
    // At the pointer, but all of it on the screen: the pointer may be near its foot.
    const ui::Rect screen = ui::Monitors().front();
    const ui::Size size{kWindow.Bounds().width, kWindow.Bounds().height};
    const ui::Point mouse = ui::MousePosition();
    kWindow.Move({std::clamp(mouse.x, screen.x, std::max(screen.x, screen.Right() - size.width - kFrameRoom)),
                  std::clamp(mouse.y, screen.y, std::max(screen.y, screen.Bottom() - size.height - kFrameRoom))});
    kWindow.Activate();
}

void Start()
{
    ui::OnCommand(ui::Command::Modules, ModulesDialog);
    ui::OnCommand(ui::Command::ModulesReturn, OnModulesWindowToggle);
    ui::OnCommand(ui::Command::ModulesEscape, [] { kWindow.Destroy(); });
}

const ui::Feature kFeature({.start = Start});

} // namespace
} // namespace host
