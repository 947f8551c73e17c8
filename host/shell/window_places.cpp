#include "host/shell/window_places.h"

#include "host/bridge/frontend.h"
#include "host/devices/windows/device_window.h"
#include "host/shell/console/console_window.h"
#include "host/shell/panes/floating_panes.h"
#include "host/shell/panes/pane_state.h"
#include "host/toolkit/desktop.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/main_gadgets.h"

namespace host {
namespace {

using ui::kConsoleWindow;
using ui::kMainWindow;

constexpr ui::Size kSmallestConsole{200, 120};

bool g_start_maximised = false;

void BindSettings(ui::Settings& settings)
{
    if (!settings.IsReading()) {
        RecordWindowGeometry();
        g_start_maximised = kMainWindow.IsMaximised();
    }
    ui::SettingsGroup main = settings.Group("Main");
    g_MainPlace.BindCorner(main);
    g_MainPlace.BindSize(main, kSmallestMainWindow);
    main.Bind("Maximised", g_start_maximised);
    g_ZeduPlace.BindCorner(main, "Zedu");
    g_CommandPlace.BindCorner(main, "Break");

    ui::SettingsGroup console = settings.Group("Console");
    g_ConsolePlace.BindCorner(console);
    g_ConsolePlace.BindSize(console, kSmallestConsole);
}

void ResetMainWindow()
{
    const ui::Rect monitor = ui::Monitors().front();
    g_MainPlace = {.corner = {monitor.x + std::max((monitor.width - kUsualMainWindow.width) / 2, 0),
                              monitor.y + std::max((monitor.height - kUsualMainWindow.height) / 2, 0)},
                   .size = kUsualMainWindow};
    kMainWindow.Restore();
    kMainWindow.Move(g_MainPlace.corner);
    kMainWindow.Resize(g_MainPlace.size);
    kMainWindow.Maximise();
}

void Start()
{
    ui::ObserveWindows(ui::EventKind::Moved, RecordWindowGeometry);
    ui::ObserveWindows(ui::EventKind::Resized, RecordWindowGeometry);
    ui::OnCommand(ui::Command::ResetWindowLayout, ResetWindowLayout);
}

const ui::Feature kFeature({.settings = BindSettings, .start = Start});

} // namespace

void RestoreWindowPlaces()
{
    g_MainPlace.RestoreCorner(kMainWindow);
    g_ConsolePlace.RestoreCorner(kConsoleWindow);
    if (g_start_maximised)
        kMainWindow.Maximise();
}

void RecordWindowGeometry()
{
    g_MainPlace.Record(kMainWindow);
    g_ConsolePlace.Record(kConsoleWindow);
    g_ZeduPlace.Record(kZeduWindow);
    g_CommandPlace.Record(ui::kCommandWindow);
    RecordDeviceWindowPlaces();
}

void ResetWindowLayout()
{
    ResetMainWindow();
    g_Panes = {.watch = {.open = g_Panes.watch.open}};
    g_ZeduPlace = g_CommandPlace = {};
    SetZeduDocked(true);
    PlaceFloatingPanes();
    ShowFloatingPane(ui::kCommandWindow, true);

    FitConsoleToFont();
    kConsoleWindow.CenterOnMainWindow();
    const ui::Rect console = kConsoleWindow.Bounds();
    g_ConsolePlace = {.size = {console.width, console.height}};
    ResetDeviceWindowPlaces();
    RecordWindowGeometry();
    SetStatusText("Window layout reset");
}

} // namespace host
