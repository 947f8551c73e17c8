/*
 * Creates the gadgets that fill the main window and gives them their places. LayoutMainWindow does
 * the placing: it reads g_Panes, divides the width between the code and the right pane, has
 * ShareRightPaneHeight divide the height, and stacks the sections from the top. Splitter drags and
 * the Watch commands don't move gadgets themselves; they change g_Panes and then call
 * LayoutMainWindow, so a new control should do the same. While the board is undocked, the same
 * call lays out its window too.
 */
#include "host/shell/panes/main_panes.h"

#include "host/bridge/frontend.h"
#include "host/devices/windows/board/board_panel.h"
#include "host/editor/debugger/variables_pane.h"
#include "host/editor/debugger/watches.h"
#include "host/editor/frontend.h"
#include "host/shell/panes/floating_panes.h"
#include "host/shell/panes/headers.h"
#include "host/shell/panes/pane_state.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/main_gadgets.h"
#include "host/toolkit/menus.h"

#include <algorithm>

namespace host {
namespace {

constexpr int kMargin = 8;
constexpr int kNarrowestCodePane = 300;
constexpr int kLowestDraggedBoard = 60;
constexpr int kScopeColumnWidth = 60; // of the Variables list

constexpr ui::Container kCodePane{ui::HostWindowId::Main, 0};
constexpr ui::Container kPinsSection{ui::HostWindowId::Main, 2};
constexpr ui::Container kVariablesSection{ui::HostWindowId::Main, 3};
constexpr ui::Container kWatchSection{ui::HostWindowId::Main, 564};
constexpr ui::Container kWatchContents{ui::HostWindowId::Main, 567};

constexpr ui::Canvas kRightPaneBar{ui::HostWindowId::Main, 549};
constexpr ui::Canvas kBoardBar{ui::HostWindowId::Main, 550};
constexpr ui::Canvas kVariablesBar{ui::HostWindowId::Main, 551};
constexpr ui::Canvas kPinsBar{ui::HostWindowId::Main, 566};

// ---- Splitter bars

void DrawSplitterBar(ui::Painter& painter)
{
    constexpr ui::Colour kGrip{150, 156, 165};
    // The grip's five dots run along the bar's longer side, so one function draws both kinds of
    // bar.
    const bool upright = painter.Height() > painter.Width();
    for (const int offset : {-10, -5, 0, 5, 10}) {
        painter.FillCircle(
            {painter.Width() / 2.0 + (upright ? 0 : offset), painter.Height() / 2.0 + (upright ? offset : 0)}, 1.1,
            kGrip);
    }
}

// Distances are taken on the screen, since the bar itself moves under the mouse.
void DragRightPaneBar(ui::Point mouse)
{
    const int right_edge = kRightPaneHeader.ScreenBounds().Right();
    // Half a bar is taken off to keep the bar's middle under the mouse: a right edge at 1000 and
    // the mouse at 700 give 300 less half a bar. Only the lower limit is applied here;
    // LayoutMainWindow applies the upper one without changing the stored width.
    g_Panes.right_pane_width = std::max(right_edge - mouse.x - kSplitterBarSize / 2, kNarrowestRightPane);
}

void DragSectionHeight(Section& section, ui::Gadget header, ui::Point mouse, int lowest)
{
    // A height above 0 marks the section as sized by the user. Until then ShareRightPaneHeight
    // chooses the height itself.
    section.height = std::max(mouse.y - header.ScreenBounds().Bottom() - kSplitterBarSize / 2, lowest);
}

void DragBoardBar(ui::Point mouse)
{
    if (g_Panes.board.open && (g_Panes.variables.open || g_Panes.pins.open))
        DragSectionHeight(g_Panes.board, kBoardHeader, mouse, kLowestDraggedBoard);
}

void DragVariablesBar(ui::Point mouse)
{
    // The last open list gets all the height that is left, whatever its stored height, so a drag
    // counts only while a list below Variables is open.
    if (g_Panes.variables.open && (g_Panes.pins.open || g_Panes.watch.open))
        DragSectionHeight(g_Panes.variables, kVariablesHeader, mouse, kLowestSection);
}

void DragPinsBar(ui::Point mouse)
{
    if (g_Panes.pins.open && g_Panes.watch.open)
        DragSectionHeight(g_Panes.pins, kPinsHeader, mouse, kLowestSection);
}

ui::Item CreateBar(ui::Canvas bar, ui::Cursor cursor, std::string_view tip, void (*drag)(ui::Point))
{
    ui::Item item = bar.Create(DrawSplitterBar).Tip(tip);
    bar.SetCursor(cursor);
    bar.On(ui::EventType::MouseMove, [drag](const ui::Event& event) {
        // The bar also hears the mouse pass over it with no button down, which must not resize
        // anything.
        if (!event.left_button)
            return;
        // The drag function only stores the new size; the layout after it moves the bar and its
        // neighbours.
        drag(event.screen_position);
        LayoutMainWindow();
    });
    return item;
}

// ---- Sections

ui::Item CreateWatchContents()
{
    return kWatchContents.Create(
        ui::Column(
            {
                ui::kWatchExpression.Create().Tip("An expression to watch, e.g. x, a(3) * 2, LEFT$(n$, 4) or "
                                                  "PIN(GP15): then Enter or Add Watch"),
                ui::Row({
                            ui::kWatchAdd.Create("Add").Tip("Watch the expression typed above").Grow(),
                            ui::kWatchRemove.Create("Remove").Tip("Stop watching the selected expression").Grow(),
                            ui::kWatchRemoveAll.Create("Remove All")
                                .Tip("Stop watching every expression in the list")
                                .Grow(),
                        })
                    .Spacing(4),
            })
            .Margin(4)
            .Spacing(4));
}

// Stacks gadgets from the top of a column.
class Stack {
public:
    // Only the column's x, y and width matter, since Add sets the height for each gadget.
    explicit Stack(ui::Rect column) : next_(column) {}

    void Add(ui::Gadget gadget, int height)
    {
        next_.height = height;
        gadget.Place(next_);
        // A height of 0 hides the gadget and takes no room, which is how collapsed sections
        // disappear; a later layout with a height shows it again. From y 8, heights of 20, 0 and
        // 100 put gadgets at 8, 28 and 28, and the next at 128.
        gadget.Show(height > 0);
        next_.y += height;
    }

private:
    ui::Rect next_;
};

void AddListSection(Stack& pane, ui::Container section, ui::Canvas header, ui::List list, int list_height)
{
    // The section is placed first, because its new width is read for the stack inside it. That
    // stack starts at 0, 0, as places within a container count from the container's corner.
    pane.Add(section, kSectionHeaderHeight + list_height);
    Stack inside({0, 0, section.Bounds().width, 0});
    inside.Add(header, kSectionHeaderHeight);
    inside.Add(list, list_height);
}

void AddWatchSection(Stack& pane, int height)
{
    pane.Add(kWatchSection, kSectionHeaderHeight + height);
    // The height given includes the controls, which come first: of 150, controls of 60 leave the
    // list 90. A collapsed section has 0, which hides both.
    const int controls_height = std::min(kWatchContents.NaturalSize().height, height);
    Stack inside({0, 0, kWatchSection.Bounds().width, 0});
    inside.Add(kWatchHeader, kSectionHeaderHeight);
    inside.Add(kWatchContents, controls_height);
    inside.Add(ui::kWatchList, height - controls_height);
}

void GiveSpareWidthToValues()
{
    // Counts from 0 in the order CreateMainPanes gives the columns, so a change there must be
    // matched here and in the loop below.
    constexpr int kValueColumn = 2;
    constexpr int kScrollBarRoom = 24;
    // The list stretches its last column to its edge, so that column counts at the width it was made with.
    int spare = ui::kVariablesList.Bounds().width - kScrollBarRoom - kScopeColumnWidth;
    for (const int column : {0, 1, 3, 4})
        spare -= ui::kVariablesList.ColumnWidth(column);
    // With the other columns at their first widths, a list 420 wide leaves 420 - 24 - 60 - 265 =
    // 71 for the values. One 400 wide would leave 51, so the column stays at 60 and the list is
    // wider than its room.
    ui::kVariablesList.SetColumnWidth(kValueColumn, std::max(spare, 60));
}

void LayoutRightPane(ui::Rect area)
{
    const SectionHeights heights =
        ShareRightPaneHeight(g_Panes, area.height, DockedBoardHeight(), kWatchContents.NaturalSize().height);
    const bool docked = g_Panes.board_docked;
    Stack pane(area);
    pane.Add(kRightPaneHeader, kPaneHeaderHeight);
    pane.Add(kBoardHeader, docked ? kSectionHeaderHeight : 0);
    // Skipped, not added with a height of 0, while undocked: the panel then belongs to the board's
    // own window, and a height of 0 would hide it there.
    if (docked)
        pane.Add(kBoardPanel, heights.board);
    pane.Add(kBoardBar, docked ? kSplitterBarSize : 0);
    AddListSection(pane, kVariablesSection, kVariablesHeader, ui::kVariablesList, heights.variables);
    pane.Add(kVariablesBar, kSplitterBarSize);
    AddListSection(pane, kPinsSection, kPinsHeader, ui::kPinsList, heights.pins);
    pane.Add(kPinsBar, kSplitterBarSize);
    AddWatchSection(pane, heights.watch);
    // Comes last because it needs the width the list has just been given.
    GiveSpareWidthToValues();
}

void HideRightPane()
{
    // Hiding a section's container takes its header and list with it. The bar beside the pane is
    // not here because LayoutMainWindow shows or hides it.
    for (const ui::Gadget gadget :
         std::initializer_list<ui::Gadget>{kRightPaneHeader, kBoardHeader, kBoardBar, kVariablesSection, kVariablesBar,
                                           kPinsSection, kPinsBar, kWatchSection})
        gadget.Show(false);
    // An undocked board stays visible in its own window when the right pane goes.
    if (g_Panes.board_docked)
        kBoardPanel.Show(false);
}

void ToggleRightPane()
{
    LayoutMainWindow();
    // IsVariablesPaneVisible depends on the right pane too, so the list may have just come into
    // sight.
    RefreshVariablesSoon();
}

void Start()
{
    ui::OnToggle(ui::Command::ViewRightPane, g_Panes.right_pane_shown, ToggleRightPane);
    ui::OnCommand(ui::Command::WindowWatch, [] { ShowWatchPane(!g_Panes.watch.open); });
    ui::TickWhen(ui::Command::WindowWatch, [] { return g_Panes.watch.open; });
    ui::kMainWindow.AddShortcut(ui::kWatchExpression, ui::Key::Return, ui::Command::WatchReturn);
}

const ui::Feature kFeature({.start = Start});

} // namespace

ui::Item CreateMainPanes()
{
    using enum ui::Cursor;
    // Fixed gadgets get no useful place here; LayoutMainWindow must run before the panes look
    // right. The board panel starts in this window, and MoveBoardPanel hands it to its own when
    // undocked.
    return ui::Fixed({
        kCodePane.Create(
            ui::Column({CreateCodePaneHeader().Height(kPaneHeaderHeight), ui::kCodeEditor.Create()}).Spacing(0)),
        CreateBar(kRightPaneBar, LeftRight, "Drag to change the right pane's width", DragRightPaneBar),
        CreateRightPaneHeader(),
        CreateSectionHeader(kBoardHeader),
        CreateBoardPanel(),
        CreateBar(kBoardBar, UpDown, "Drag to change the Zedu's height", DragBoardBar),
        kVariablesSection.Create(ui::Fixed({
            CreateSectionHeader(kVariablesHeader),
            ui::kVariablesList.Create(
                {{"Name", 80}, {"Type", 60}, {"Value", 70}, {"Pin", 70}, {"Use", 55}, {"Scope", kScopeColumnWidth}}),
        })),
        CreateBar(kVariablesBar, UpDown, "Drag to change the height of Variables", DragVariablesBar),
        kPinsSection.Create(ui::Fixed({
            CreateSectionHeader(kPinsHeader),
            ui::kPinsList.Create({{"GP", 55}, {"Pin", 45}, {"Mode", 100}, {"Value", 50}}),
        })),
        CreateBar(kPinsBar, UpDown, "Drag to change the height of Pins In Use", DragPinsBar),
        kWatchSection.Create(ui::Fixed({
            CreateSectionHeader(kWatchHeader),
            CreateWatchContents(),
            ui::kWatchList.Create({{"Expression", 110}, {"Value", 220}, {"Type", 60}}),
        })),
    });
}

void LayoutMainWindow()
{
    const ui::Size content = ui::kMainWindow.ContentSize();
    // The lower margin is half the others: a content of 1000 by 700 gives a rectangle at 8, 8 of
    // 984 by 688.
    ui::Rect code{kMargin, kMargin, content.width - 2 * kMargin, content.height - kMargin - kMargin / 2};
    kRightPaneBar.Show(g_Panes.right_pane_shown);
    if (g_Panes.right_pane_shown) {
        const int widest = code.width - kNarrowestCodePane - kSplitterBarSize;
        // The right pane's least width is applied last and so wins: in a very narrow window the
        // code pane falls below kNarrowestCodePane.
        const int width = std::max(std::min(g_Panes.right_pane_width, widest), kNarrowestRightPane);
        // The code's width is cut before the bar and the pane are placed, since both start from
        // its new right edge.
        code.width -= width + kSplitterBarSize;
        kRightPaneBar.Place({code.Right(), code.y, kSplitterBarSize, code.height});
        LayoutRightPane({code.Right() + kSplitterBarSize, code.y, width, code.height});
    } else {
        HideRightPane();
    }
    kCodePane.Place(code);
    if (!g_Panes.board_docked)
        LayoutZeduWindow();
    LayoutBoardPanel(g_Panes.board_docked);
    RedrawPaneHeaders();
}

void ShowWatchPane(bool shown)
{
    // Open may collapse other sections, and it brings back a hidden right pane.
    if (shown)
        g_Panes.Open(g_Panes.watch);
    else
        g_Panes.watch.open = false;
    // The expression field is hidden while the section is collapsed, so the layout has to show it
    // before it can take the focus.
    LayoutMainWindow();
    if (shown) {
        RefreshWatchValues();
        ui::kWatchExpression.Focus();
    }
}

bool IsWatchPaneOpen()
{
    return g_Panes.watch.open;
}

bool IsVariablesPaneVisible()
{
    // Hiding the right pane leaves the section's open flag as it was, so both have to be asked.
    return g_Panes.variables.open && g_Panes.right_pane_shown;
}

} // namespace host
