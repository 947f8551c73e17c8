/*
 * Makes, shows and hides device windows through hooks that are kept by window id. Showing a window
 * that does not exist yet runs its create hook, which has to end in an existing window; the shown
 * or hidden hook and the menu checks follow. A window's hooks must therefore be registered before
 * its first showing if it is to be made on demand. A fixed table holds the on-top choice, font and
 * corner of some windows: the settings feature loads and saves it, and CreateDeviceWindow applies
 * the on-top choice and the corner.
 */
#include "host/devices/windows/device_window.h"

#include "host/devices/models/frontend.h"
#include "host/devices/windows/frontend.h"
#include "host/devices/windows/window_place.h"
#include "host/toolkit/dialogs.h"
#include "host/toolkit/feature.h"

#include <algorithm>
#include <ctime>
#include <map>

namespace host {
namespace {

using Id = ui::HostWindowId;

struct ModuleWindowSettings {
    Id window;
    ui::CheckBox on_top_box;
    bool on_top = false;
    ui::Font font = ui::FixedFont();
    WindowPlace place;
};

// In the order of their numbers in the settings file, from 1.
ModuleWindowSettings g_ModuleWindowSettings[] = {
    {Id::SerialTerminal, {Id::SerialTerminal, 74}},
    {Id::I2cDevices, {Id::I2cDevices, 76}},
    {Id::Servos, {Id::Servos, 78}},
    {Id::Ws2812, {Id::Ws2812, 81}},
    {Id::Keypad, {Id::Keypad, 82}},
    {Id::PulseDistance, {Id::PulseDistance, 100}},
    {Id::ZeduDevice, {Id::ZeduDevice, 189}},
    {Id::Sensors, {Id::Sensors, 216}},
    {Id::IrRemote, {Id::IrRemote, 225}},
    {Id::WifiSim, {Id::WifiSim, 252}},
};

std::map<Id, DeviceWindowHooks> g_hooks;

// Gives null for a window outside the table; CreateDeviceWindow then leaves out the on-top choice
// and the corner.
ModuleWindowSettings* FindSettings(ui::Window window)
{
    const auto found = std::ranges::find(g_ModuleWindowSettings, window.id, &ModuleWindowSettings::window);
    return found == std::end(g_ModuleWindowSettings) ? nullptr : found;
}

void ApplyModuleOnTop(const ModuleWindowSettings& settings)
{
    ui::Window(settings.window).SetAlwaysOnTop(settings.on_top);
}

void RunHook(void (*hook)())
{
    if (hook)
        hook();
}

void AddTimedLine(ui::Log log, std::string_view text)
{
    // The time and its two spaces take 10 characters and a terminator, which fit in 16.
    char time_of_day[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(time_of_day, sizeof time_of_day, "%H:%M:%S  ", std::localtime(&now));
    log.Append(time_of_day + std::string(text));
}

void BindSettings(ui::Settings& file)
{
    // Before writing, the places are taken from the windows, so that the file gets where they
    // stand now.
    if (!file.IsReading())
        RecordDeviceWindowPlaces();
    ui::SettingsGroup group = file.Group("Modules");
    // The position in the table is the key: Servos is third and owns OnTop3. Moving a row would
    // hand its window the saved settings of another.
    for (int number = 1; ModuleWindowSettings & settings : g_ModuleWindowSettings) {
        const std::string suffix = std::to_string(number++);
        group.Bind("OnTop" + suffix, settings.on_top).BindFont({}, settings.font, suffix);
        settings.place.BindCorner(group, {}, suffix);
    }
}

const ui::Feature kFeature({.settings = BindSettings});

} // namespace

void RegisterDeviceWindow(ui::Window window, const DeviceWindowHooks& hooks)
{
    g_hooks[window.id] = hooks;
}

void CreateDeviceWindow(ui::Window window, std::string_view title, ui::Size size, ui::Item content)
{
    window.Create(title, size, ui::WindowStyle::Device, std::move(content));
    window.AddShortcuts(ui::kRunShortcuts);
    // The close box goes through ShowDeviceWindow, so the hidden hook runs and the menu checks
    // follow.
    window.OnClose([window] { ShowDeviceWindow(window, false); });
    if (const ModuleWindowSettings* settings = FindSettings(window)) {
        ApplyModuleOnTop(*settings);
        settings->place.RestoreCorner(window);
    }
}

void ShowDeviceWindow(ui::Window window, bool shown)
{
    const DeviceWindowHooks hooks = g_hooks[window.id];
    if (shown && !window.Exists())
        RunHook(hooks.create);
    // The create hook may be absent, so the window can still be missing here.
    if (!window.Exists())
        return;
    window.Show(shown);
    // The hook runs after Show, since a shown hook may test for visibility, as the Display
    // window's does before it draws.
    RunHook(shown ? hooks.shown : hooks.hidden);
    RefreshMenuChecks();
}

bool CanShowDeviceWindow(ui::Window window)
{
    return window.Exists() || g_hooks[window.id].create;
}

void RefreshModuleWindows(ui::Window window)
{
    ShowDeviceWindow(window, true);
    window.Activate();
}

ui::Item AlwaysOnTopBox(ui::Window window)
{
    ModuleWindowSettings& settings = *FindSettings(window);
    // The handler keeps a reference into the table, which lasts as long as the program.
    return settings.on_top_box.CreateFor("Always On Top", settings.on_top, [&settings] { ApplyModuleOnTop(settings); });
}

const ui::Font& DeviceWindowFont(ui::Window window)
{
    return FindSettings(window)->font;
}

bool ChoosePaneFont(ui::Window window, ui::Gadget text)
{
    const std::optional<ui::Font> font = ui::AskFont(DeviceWindowFont(window));
    if (font)
        text.SetFont(FindSettings(window)->font = *font);
    return font.has_value();
}

void RecordDeviceWindowPlaces()
{
    for (ModuleWindowSettings& settings : g_ModuleWindowSettings)
        settings.place.Record(settings.window);
}

void ResetDeviceWindowPlaces()
{
    for (ModuleWindowSettings& settings : g_ModuleWindowSettings) {
        settings.place = {};
        ui::Window(settings.window).CenterOnMainWindow();
    }
}

void AddSimulationLogLine(std::string_view text)
{
    AddTimedLine(kActivityLog, text);
}

void AddDeviceLogLine(std::string_view text)
{
    AddTimedLine(kIrLog, text);
}

} // namespace host
