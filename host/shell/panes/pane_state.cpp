#include "host/shell/panes/pane_state.h"

#include "host/toolkit/feature.h"

#include <algorithm>

namespace host {
namespace {

constexpr int kRoomBelowBoard = 138;
constexpr int kUsableList = 66;
constexpr int kSectionFrame = kSectionHeaderHeight + kSplitterBarSize;

// What a list gets of the free height while `later` open lists below it still need their least.
int ListHeight(const Section& section, int free, int later)
{
    if (!section.open)
        return 0;
    if (later == 0)
        return free;
    const int wanted = section.height > 0 ? section.height : free / (later + 1);
    return std::min(std::max(std::min(wanted, free - kLowestSection * later), kLowestSection), free);
}

// Until the user drags it, the board leaves each open list a few rows; otherwise a low window would show none. In a
// window so low that the board would then show less than half of itself, the lists keep a row each, the least that
// shows what they hold, and the board gets the rest.
int AutomaticBoardHeight(const PaneState& panes, int free, int natural_board_height)
{
    const int lists = panes.variables.open + panes.pins.open + panes.watch.open;
    const int beside_usable_lists = free - kSectionFrame - kUsableList * lists;
    if (beside_usable_lists >= natural_board_height / 2)
        return beside_usable_lists;
    return std::min(natural_board_height / 2, free - kSectionFrame - kLowestSection * lists);
}

void BindSettings(ui::Settings& settings)
{
    bool board_collapsed = !g_Panes.board.open;
    settings.Group("Main")
        .Bind("ShowPins", g_Panes.pins.open)
        .Bind("ShowVars", g_Panes.variables.open)
        .Bind("ZeduDocked", g_Panes.board_docked)
        .Bind("RightPane", g_Panes.right_pane_shown)
        .Bind("RightPaneWidth", g_Panes.right_pane_width)
        .Bind("RightPaneZeduH", g_Panes.board.height)
        .Bind("RightPaneVarsH", g_Panes.variables.height)
        .Bind("ZeduCollapsed", board_collapsed)
        .Bind("KeepOpenZedu", g_Panes.board.keep_open)
        .Bind("KeepOpenVars", g_Panes.variables.keep_open)
        .Bind("KeepOpenPins", g_Panes.pins.keep_open)
        .Bind("KeepOpenWatch", g_Panes.watch.keep_open)
        .Bind("RightPanePinsH", g_Panes.pins.height)
        .Bind("ShowWatch", g_Panes.watch.open);
    g_Panes.board.open = !board_collapsed;
}

const ui::Feature kFeature({.settings = BindSettings});

} // namespace

void PaneState::Open(Section& section)
{
    for (Section* other : {&board, &variables, &pins, &watch}) {
        if (!other->keep_open && (other != &board || board_docked))
            other->open = false;
    }
    section.open = true;
    right_pane_shown = true;
}

SectionHeights ShareRightPaneHeight(const PaneState& panes, int pane_height, int natural_board_height,
                                    int watch_controls_height)
{
    SectionHeights heights;
    // The Watch controls sit above its list, so they come off the height before the lists share it.
    const int watch_controls = panes.watch.open ? std::max(watch_controls_height, 0) : 0;
    const int below_header = pane_height - kPaneHeaderHeight;
    int free = below_header - 2 * kSectionFrame - kSectionHeaderHeight - watch_controls;
    if (panes.board_docked) {
        const int wanted = std::min(panes.board.height > 0 ? panes.board.height
                                                                : AutomaticBoardHeight(panes, free, natural_board_height),
                                    natural_board_height);
        if (panes.board.open)
            heights.board = std::max(std::min(wanted, below_header - kRoomBelowBoard - watch_controls), kLowestSection);
        free -= kSectionFrame + heights.board;
    }
    free = std::max(free, 0);
    heights.variables = ListHeight(panes.variables, free, panes.pins.open + panes.watch.open);
    heights.pins = ListHeight(panes.pins, free - heights.variables, panes.watch.open);
    heights.watch = ListHeight(panes.watch, free - heights.variables - heights.pins, 0);
    if (panes.watch.open)
        heights.watch += watch_controls;
    return heights;
}

} // namespace host
