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

// A first start, when no window has a place of its own yet, stands the windows side by side on the work area so
// that none covers another: the main window at the top, and under it the Command and Breakpoints window with the
// Console to its right. A low screen takes height from the Console first and then from the main window, never below
// their least; a narrow one takes width from the Console.
void PlaceFirstLayout()
{
    constexpr int kGap = 4;
    constexpr int kFrameWidth = 2;   // a window manager's borders, left and right
    constexpr int kFrameHeight = 26; // its title bar and borders
    constexpr int kLeastConsoleHeight = 260;
    constexpr int kLeastConsoleWidth = 420;

    const ui::Rect area = ui::WorkArea();
    const ui::Rect command = ui::kCommandWindow.Bounds();
    const int console_width = std::max(
        std::min(g_ConsolePlace.size.width, area.width - command.width - 2 * kFrameWidth - kGap), kLeastConsoleWidth);
    const int row_width = command.width + console_width + 2 * kFrameWidth + kGap;
    const int main_width =
        std::max(std::min(kUsualMainWindow.width, area.width - kFrameWidth), kSmallestMainWindow.width);
    const int free_height = area.height - 2 * kFrameHeight - kGap;
    const int main_height =
        std::max(std::min(kUsualMainWindow.height, free_height - kLeastConsoleHeight), kSmallestMainWindow.height);
    const int console_height =
        std::max(std::min(g_ConsolePlace.size.height, free_height - main_height), kSmallestConsole.height);

    const int left = area.x + std::max((area.width - std::max(row_width, main_width + kFrameWidth)) / 2, 0);
    const int row_top = area.y + main_height + kFrameHeight + kGap;
    g_MainPlace = {.corner = {left, area.y}, .size = {main_width, main_height}};
    g_CommandPlace.corner = {left, row_top};
    g_ConsolePlace = {.corner = {left + command.width + kFrameWidth + kGap, row_top},
                      .size = {console_width, console_height}};
    kMainWindow.Resize(g_MainPlace.size);
    kConsoleWindow.Resize(g_ConsolePlace.size);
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
    if (g_MainPlace.corner == WindowPlace::kUnknown)
        PlaceFirstLayout();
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
