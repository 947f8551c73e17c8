/*
 * Builds the main window and keeps its title, status bar and engine badge current.
 * CreateMainWindow comes first, since the other functions act on what it makes. Title and badge
 * are worked out from shared state when refreshed, so whoever changes that state has to call
 * UpdateMainTitle or ShowEngineBadge.
 */
#include "host/shell/main_window.h"

#include "host/bridge/engine/engine.h"
#include "host/bridge/frontend.h"
#include "host/devices/models/board.h"
#include "host/devices/models/display/display.h"
#include "host/editor/debugger/variables_pane.h"
#include "host/shell/commands/toolbar.h"
#include "host/shell/host_main.h"
#include "host/shell/panes/headers.h"
#include "host/shell/panes/main_panes.h"
#include "host/shell/window_places.h"
#include "host/toolkit/main_gadgets.h"

namespace host {
namespace {

using ui::kMainWindow;

// The order is that of the widths given to CreateStatusBar, so a new field needs an entry in both
// places.
enum StatusField { kMessageField, kLastOutputField, kEngineField };

constexpr ui::Canvas kEngineBadge{kMainWindow, 544};
constexpr ui::Colour kGreenBadgeColour{200, 236, 200};
constexpr ui::Colour kAmberBadgeColour{255, 196, 64};

void DrawStatusBadge(ui::Painter& painter)
{
    // Fetched at every paint, so a plain redraw is enough to show a new colour and text.
    const EngineBadge badge = GetEngineBadge();
    painter.FillRect(painter.Bounds(),
                     badge.colour == EngineBadge::Colour::Green ? kGreenBadgeColour : kAmberBadgeColour, 3);
    painter.SetFont(HeaderFont());
    painter.TextIn({8, 0, painter.Width() - 10, painter.Height()}, badge.text, ui::kBlack);
}

} // namespace

void CreateMainWindow()
{
    kMainWindow.Create(kProductTitle, g_MainPlace.size, ui::WindowStyle::Main, CreateMainPanes());
    kMainWindow.SetMinimumSize(kSmallestMainWindow);
    kMainWindow.CreateStatusBar({450, 0, 240});
    // The badge stays hidden until the first ShowEngineBadge.
    kMainWindow.FillStatusField(kEngineField, kEngineBadge.Create(DrawStatusBadge).Hidden());
    kMainWindow.AcceptDroppedFiles();
    kMainWindow.OnResize(LayoutMainWindow);
    CreateMainToolbar();
    BuildMenuBar();
}

void UpdateMainTitle()
{
    // The brackets make a std::string first, as two character arrays cannot be added. Title T and
    // board B give "Quillon (Ver 1.2a) - T  [B]".
    kMainWindow.SetTitle(kProductTitle + (" - " + ProgramTitle()) + "  [" + g_Board.name + "]");
    RedrawPaneHeaders();
}

void SetStatusText(std::string_view text)
{
    kMainWindow.SetStatusText(kMessageField, text);
}

void SetLastOutputText(std::string_view text)
{
    kMainWindow.SetStatusText(kLastOutputField, text);
}

void RefreshProgramViews()
{
    // The pins and the device windows notice their models' changes by themselves.
    ShowVariablesAgain();
    RefreshVariablesSoon();
}

void ShowEngineBadge()
{
    // The tip is stored in the gadget, unlike the colour and text, and must be set anew each time.
    kEngineBadge.SetTip(GetEngineBadge().tip);
    kEngineBadge.Show();
    kEngineBadge.Redraw();
}

} // namespace host
