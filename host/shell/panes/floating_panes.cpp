/*
 * Moves the board panel between a window of its own and the main window's right pane, and shows,
 * hides and places that window and the command window. g_Panes.board_docked says where the panel
 * belongs: SetZeduDocked changes it and MoveBoardPanel carries it out, ending in a new layout. Two
 * flags, bound to the settings, keep whether each window is wanted, and RestoreFloatingPanes
 * applies them. Windows are placed before they are shown, and their geometry is recorded before
 * they are hidden.
 */
#include "host/shell/panes/floating_panes.h"

#include "host/bridge/board_choice.h"
#include "host/bridge/frontend.h"
#include "host/devices/windows/board/board_panel.h"
#include "host/editor/debugger/command_window.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/engine.h"
#include "host/shell/commands/shortcuts.h"
#include "host/shell/panes/headers.h"
#include "host/shell/panes/pane_state.h"
#include "host/shell/window_places.h"
#include "host/toolkit/desktop.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/main_gadgets.h"

namespace host {
namespace {

using ui::Command;
using ui::kCommandWindow;
using ui::kMainWindow;

constexpr int kUsualZeduWidth = 528;
constexpr int kUsualCommandWindowWidth = 712;
constexpr int kFrameAllowance = 6; // of a window manager's border, and a gap

// Where the right pane begins on the screen, while it is shown.
std::optional<int> RightPaneLeftEdge()
{
    if (!g_Panes.right_pane_shown || !kRightPaneHeader.IsShown())
        return std::nullopt;
    // The splitter bar stands directly left of the header, so the pane begins one bar's width
    // before it.
    return kRightPaneHeader.ScreenBounds().x - kSplitterBarSize;
}

// What is wanted, not what is on screen: ShowFloatingPane leaves this alone while the board is
// docked.
bool g_zedu_shown = true;
bool g_command_shown = true;

bool IsZedu(ui::Window window)
{
    return window.id == kZeduWindow.id;
}

int GetZeduWindowHeight()
{
    // Capped so that a tall picture still fits the first monitor: one 768 high allows at most 708.
    return std::min(kPaneHeaderHeight + FloatingBoardHeight(), ui::Monitors().front().height - 60);
}

void PlacePane(ui::Window window, WindowPlace& place, ui::Point usual_corner)
{
    // A saved place counts only if the right end of the title bar would be on a screen. Corner x
    // 1900 and width 528 test x 2388, which a single screen 1920 wide does not hold, so the usual
    // corner is used.
    const ui::Point far_end_of_title{place.corner.x + window.Bounds().width - 40, place.corner.y + 20};
    if (ui::IsPointOnScreen(far_end_of_title) && place.RestoreCorner(window))
        return;
    place.corner = {usual_corner.x, std::max(usual_corner.y, ui::Monitors().front().y)};
    window.Move(place.corner);
}

void MoveBoardPanel()
{
    // Recorded first, because the next step hides the window.
    if (g_Panes.board_docked) {
        RecordWindowGeometry();
        kZeduWindow.Hide();
        kMainWindow.Adopt(kBoardPanel);
    } else {
        kZeduWindow.Adopt(kBoardPanel);
        // Undocking returns to the usual width; the layout below then keeps that width and sets
        // only the height.
        kZeduWindow.Resize({kUsualZeduWidth, GetZeduWindowHeight()});
    }
    LayoutMainWindow();
}

void ToggleZeduPicture()
{
    // While docked this is false if either the section is collapsed or the whole right pane is
    // hidden. Open then cures both, since it also shows the right pane.
    const bool shown = IsFloatingPaneShown(kZeduWindow);
    if (!g_Panes.board_docked)
        return ShowFloatingPane(kZeduWindow, !shown);
    if (shown)
        g_Panes.board.open = false;
    else
        g_Panes.Open(g_Panes.board);
    LayoutMainWindow();
}

void BringPopOutsToFront()
{
    RecordWindowGeometry();
    PlaceFloatingPanes();
    for (const ui::Window window : {kZeduWindow, kCommandWindow}) {
        ShowFloatingPane(window, true);
        // While the board is docked, ShowFloatingPane does nothing for its window, so a hidden
        // window must be passed over here.
        if (window.IsShown())
            window.Activate();
    }
    kMainWindow.Activate();
}

void BindSettings(ui::Settings& settings)
{
    settings.Group("Main").Bind("ZeduShown", g_zedu_shown).Bind("BreakShown", g_command_shown);
}

void Start()
{
    kZeduWindow.Create("Quillon - Zedu", {kUsualZeduWidth, GetZeduWindowHeight()}, ui::WindowStyle::Tool,
                       ui::Fixed({CreateZeduWindowHeader()}));
    // While undocked, the layout keeps the width the user dragged to and puts the height back to
    // GetZeduWindowHeight.
    kZeduWindow.OnResize(LayoutMainWindow);
    for (const ui::Window window : {kZeduWindow, kCommandWindow}) {
        AddFloatingPaneShortcuts(window);
        window.OnClose([window] { ShowFloatingPane(window, false); });
    }

    ui::OnCommand(Command::DockZedu, [] { SetZeduDocked(!g_Panes.board_docked); });
    ui::OnCommand(Command::BringPopOutsToFront, BringPopOutsToFront);
    ui::OnCommand(Command::WindowZeduPicture, ToggleZeduPicture);
    ui::OnCommand(Command::WindowBreakpoints, [] { ShowFloatingPane(kCommandWindow, !kCommandWindow.IsShown()); });
    ui::TickWhen(Command::WindowZeduPicture, [] { return IsFloatingPaneShown(kZeduWindow); });
    ui::TickWhen(Command::WindowBreakpoints, [] { return kCommandWindow.IsShown(); });
}

const ui::Feature kFeature({.settings = BindSettings, .start = Start});

} // namespace

void RestoreFloatingPanes()
{
    // The panel moves first, because this sets the window's width, from which PlaceFloatingPanes
    // works out the usual corner.
    MoveBoardPanel();
    PlaceFloatingPanes();
    ShowFloatingPane(kZeduWindow, g_zedu_shown);
    ShowFloatingPane(kCommandWindow, g_command_shown);
}

void SetZeduDocked(bool docked)
{
    // Set before the move, since MoveBoardPanel and the layout it ends with both read it.
    g_Panes.board_docked = docked;
    MoveBoardPanel();
    if (!docked) {
        PlaceFloatingPanes();
        ShowFloatingPane(kZeduWindow, true);
    }
}

void LayoutZeduWindow()
{
    // Another board may have a taller picture; the width is the picture's to change.
    const int width = kZeduWindow.Bounds().width;
    const int height = GetZeduWindowHeight();
    kZeduWindow.Resize({width, height});
    kZeduWindowHeader.Place({0, 0, width, kPaneHeaderHeight});
    kBoardPanel.Place({0, kPaneHeaderHeight, width, height - kPaneHeaderHeight});
    // The panel may arrive hidden: a docked board is hidden with the right pane, or when its
    // section has no height.
    kBoardPanel.Show();
}

void ShowBoardMenu()
{
    if (CurrentRun().IsActive())
        return SetStatusText("Stop the program to change the board or dock the Zedu");
    const bool docked = g_Panes.board_docked;
    ui::Menu menu = BuildBoardMenu();
    menu.push_back(ui::MenuSeparator());
    menu.push_back(
        {Command::DockZedu, docked ? "Undock The Zedu (its own window)" : "Dock The Zedu In The Right Pane"});
    // The menu drops from the foot of the header, at the x where the board's name is drawn: 22
    // docked, 8 in its own window.
    const ui::Rect header = (docked ? kBoardHeader : kZeduWindowHeader).ScreenBounds();
    ui::ShowPopupMenu(docked ? kMainWindow : kZeduWindow, menu,
                      ui::Point{header.x + (docked ? 22 : 8), header.Bottom()});
}

bool IsFloatingPaneShown(ui::Window window)
{
    if (IsZedu(window) && g_Panes.board_docked)
        return g_Panes.right_pane_shown && g_Panes.board.open;
    return window.IsShown();
}

void ShowFloatingPane(ui::Window window, bool shown)
{
    if (IsZedu(window) && g_Panes.board_docked)
        return;
    (IsZedu(window) ? g_zedu_shown : g_command_shown) = shown;
    if (shown) {
        window.ShowWithoutFocus();
    } else {
        RecordWindowGeometry();
        window.Hide();
    }
}

void PlaceFloatingPanes()
{
    const ui::Rect main = kMainWindow.Bounds();
    PlacePane(kZeduWindow, g_ZeduPlace, {main.Right() - kZeduWindow.Bounds().width - 30, main.y + 90});
    // Its usual place is over the foot of the code pane, moved left as far as it must be to leave the right pane in
    // sight, which the user watches while typing commands; only the screen's edge makes it narrower. Below the main
    // window, where the first layout puts it, it keeps its width.
    FitCommandWindowWidth(kUsualCommandWindowWidth);
    const int width = kCommandWindow.Bounds().width + kFrameAllowance;
    ui::Point corner{main.x + 30, main.Bottom() - kCommandWindow.Bounds().height - 70};
    const std::optional<int> pane_left = RightPaneLeftEdge();
    // With the window 712 wide, the main window at x 0 and the pane at 700, 30 + 718 passes 700.
    // The corner would move to -18, but on a screen that starts at 0 it stops at 6.
    if (pane_left && corner.x + width > *pane_left)
        corner.x = std::max(*pane_left - width, ui::Monitors().front().x + kFrameAllowance);
    PlacePane(kCommandWindow, g_CommandPlace, corner);
    const ui::Rect placed = kCommandWindow.Bounds();
    // Saved places are narrowed too, if they start left of the pane and above the main window's
    // foot. In the example above the width becomes 700 - 6 - 6 = 688.
    if (pane_left && placed.x < *pane_left && placed.y < main.Bottom())
        FitCommandWindowWidth(std::min(*pane_left - placed.x - kFrameAllowance, kUsualCommandWindowWidth));
}

} // namespace host
