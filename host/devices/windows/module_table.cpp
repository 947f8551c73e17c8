/*
 * Ties each simulated module to its window and its two menu commands, and keeps the ticks that say
 * which modules are wanted. At the start the ticks are read from the settings as a text of 0s and
 * 1s, and every table row gets its menu handlers. Opening a program's modules sets ticks and shows
 * windows, while building the menu's flag text adds a tick for every window found open. The table,
 * the tick text and the settings all rely on the same order, that of Module, whose values count
 * from 1.
 */
#include "host/devices/windows/module_table.h"

#include "common/text/split.h"
#include "host/devices/models/board.h"
#include "host/devices/models/frontend.h"
#include "host/devices/windows/device_window.h"
#include "host/devices/windows/frontend.h"
#include "host/interpreter/text/module_usage.h"
#include "host/interpreter/text/source_line.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/main_gadgets.h"
#include "host/toolkit/menus.h"

namespace host {
namespace {

using enum ui::Command;
using Id = ui::HostWindowId;

// Row n must hold the module whose value is n + 1, because WindowOf indexes the table by value and
// doesn't search. A row out of place would open another module's window. A new module also needs
// its row here in the same position as in Module.
constexpr ModuleInfo kModules[kModuleCount] = {
    {Module::SerialTerminal, Id::SerialTerminal, "&Serial Terminal", ViewSerialTerminal, WindowSerialTerminal},
    {Module::I2cDevices, Id::I2cDevices, "&I2C Devices", ViewI2cDevices, WindowI2cDevices},
    {Module::Servos, Id::Servos, "Ser&vos", ViewServos, WindowServos},
    {Module::Ws2812, Id::Ws2812, "WS2812 &LEDs", ViewWs2812, WindowWs2812},
    {Module::Keypad, Id::Keypad, "&Keypad", ViewKeypad, WindowKeypad},
    {Module::PulseDistance, Id::PulseDistance, "P&ulse / Distance", ViewPulseDistance, WindowPulseDistance},
    {Module::Sensors, Id::Sensors, "&Temperature / Humidity", ViewSensors, WindowSensors},
    {Module::IrRemote, Id::IrRemote, "I&R Remote", ViewIrRemote, WindowIrRemote},
    {Module::WifiSim, Id::WifiSim, "Wi&Fi Sim", ViewWifiSim, WindowWifiSim},
    {Module::Display, Id::Display, "D&isplay (LCD panel)", ViewDisplay, WindowDisplay},
    {Module::Camera, Id::Camera, "C&amera", ViewCamera, WindowCamera},
    {Module::Gps, Id::Gps, "&GPS", ViewGps, WindowGps},
    {Module::Steppers, Id::Steppers, "Stepper &Motors / TMC22xx", ViewSteppers, WindowSteppers},
    {Module::Wii, Id::Wii, "&Wii Controller", ViewWii, WindowWii},
    {Module::UsbGamepad, Id::UsbGamepad, "USB Game&pad / Mouse", ViewUsbGamepad, WindowUsbGamepad},
    {Module::CharacterLcd, Id::CharacterLcd, "C&haracter LCD", ViewCharacterLcd, WindowCharacterLcd},
    {Module::I2cMaster, Id::I2cMaster, "I2C Maste&r (I2C SLAVE)", ViewI2cMaster, WindowI2cMaster},
};

ui::Window WindowOf(Module module)
{
    return kModules[int(module) - 1].window;
}

// A program that uses one of them talks on the console.
constexpr std::string_view kConsoleWords[] = {"PRINT", "INPUT", "INKEY$", "WAITKEY"};

// One character per table row: with only Servos and Keypad ticked, the third and fifth characters
// are 1 and the rest 0. The same text is stored in the settings, so moving a row changes what a
// stored text means.
std::string TicksAsText()
{
    std::string text;
    for (const ModuleInfo& info : kModules)
        text += g_ModuleShown[info.module] ? '1' : '0';
    return text;
}

// Hiding goes straight to the window, but showing goes through RefreshModuleWindows, which is
// where the Window item differs from the View item.
void ToggleModuleWindow(ui::Window window)
{
    if (window.IsShown())
        ShowDeviceWindow(window, false);
    else
        RefreshModuleWindows(window);
}

// A window's View item only shows it; its Window item also brings it forward.
void RegisterMenuItems(ui::Window window, ui::Command view_command, ui::Command window_command)
{
    ui::OnCommand(window_command, [window] { ToggleModuleWindow(window); });
    ui::TickWhen(window_command, [window] { return window.IsShown(); });
    ui::OnCommand(view_command, [window] { ShowDeviceWindow(window, !window.IsShown()); });
    ui::TickWhen(view_command, [window] { return window.IsShown(); });
}

void BindSettings(ui::Settings& settings)
{
    // A new user is shown the windows that a program uses.
    if (settings.IsFirstStart())
        g_OpenUsedModules = true;
    std::string ticks = TicksAsText();
    settings.Group("Options").Bind("OpenUsedModules", g_OpenUsedModules).Bind("ModulesTicked", ticks);
    // The stored text may have another length. Extra characters are cut off, and missing ones
    // become null characters, which don't equal '1' and so read as not ticked. The indexing below
    // therefore stays in range.
    ticks.resize(kModuleCount);
    for (const ModuleInfo& info : kModules)
        g_ModuleShown[info.module] = ticks[int(info.module) - 1] == '1';
}

void Start()
{
    for (const ModuleInfo& info : kModules)
        RegisterMenuItems(info.window, info.view_command, info.window_command);
    RegisterMenuItems(Id::ZeduDevice, ViewZeduDevice, WindowZeduDevice);
    // Unlike ToggleModuleWindow, this handler doesn't look at whether the window is shown, so it
    // never hides it.
    ui::OnCommand(WindowZeduDevice, [] { RefreshModuleWindows(Id::ZeduDevice); });
    ui::OnToggle(OpenUsedModules, g_OpenUsedModules);
}

const ui::Feature kFeature({.settings = BindSettings, .start = Start});

} // namespace

std::span<const ModuleInfo> ModuleTable()
{
    return kModules;
}

bool IsModuleOnBoard(Module module)
{
    return module != Module::WifiSim || g_Board.network;
}

std::string BuildModuleFlagsText()
{
    // Ticks are only added here. A module whose window has been closed keeps its tick, since
    // or-ing with false changes nothing.
    for (const ModuleInfo& info : kModules)
        g_ModuleShown[info.module] |= GetModuleFlag(info.module);
    // The board's network flag is part of the text because it decides whether WiFi Sim is offered.
    // Changing to a board with a radio alters the last character even when no tick has changed.
    return TicksAsText() + (g_Board.network ? '1' : '0');
}

bool GetModuleFlag(Module module)
{
    return WindowOf(module).IsShown();
}

void ShowModuleWindow(Module module, bool shown)
{
    ShowDeviceWindow(WindowOf(module), shown);
}

// Returns true only when this call opened the console; a console that is already open gives false,
// whatever the program does.
bool ShowConsoleForProgram()
{
    if (ui::kConsoleWindow.IsShown())
        return false;
    // The words searched for are in capitals, so the program is put in capitals too. Comments go
    // first, so that a PRINT in a remark doesn't open the console.
    const std::string code = common::UpperCase(StripCommentsForScan(GetEditorText(), false));
    const bool talks =
        code.find('?') != std::string::npos ||
        std::ranges::any_of(kConsoleWords, [&](std::string_view word) { return source::HasWord(code, word); });
    if (talks)
        ShowConsoleWindow(true);
    return talks;
}

// The console is dealt with before the option is tested, so it opens for a program that talks even
// when OpenUsedModules is off.
void OpenModulesForProgram()
{
    ShowConsoleForProgram();
    if (!g_OpenUsedModules)
        return;
    for (const ModuleInfo& info : kModules) {
        const ui::Window window = info.window;
        // A window that is already open is passed over and so isn't shown a second time. The tick
        // below is set only for a module that passes all four tests.
        if (!g_ModuleUsed[info.module] || !IsModuleOnBoard(info.module) || window.IsShown() ||
            !CanShowDeviceWindow(window))
            continue;
        g_ModuleShown[info.module] = true;
        ShowModuleWindow(info.module, true);
    }
}

} // namespace host
