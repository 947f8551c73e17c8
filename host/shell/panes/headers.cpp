/*
 * Draws the panes' title bars and turns clicks on them into changes of g_Panes, g_LiveUpdate or
 * the board's docking. The code pane, the right pane and the board's window have drawing code of
 * their own, while the four section headers share one table, one drawing function and one click
 * handler. Drawing and clicking find each button and tick box through the same helpers, so a
 * change to a helper moves both together. Clicks that alter the layout end in LayoutMainWindow,
 * which redraws the headers.
 */
#include "host/shell/panes/headers.h"

#include "host/bridge/frontend.h"
#include "host/devices/models/board.h"
#include "host/editor/debugger/live_update.h"
#include "host/interpreter/text/program_document.h"
#include "host/editor/debugger/variables_pane.h"
#include "host/editor/debugger/watches.h"
#include "host/shell/panes/floating_panes.h"
#include "host/shell/panes/pane_state.h"

#include <filesystem>

namespace host {
namespace {

constexpr ui::Colour kGradientEnd{166, 202, 240};
constexpr ui::Colour kInk{10, 36, 106};
constexpr ui::Colour kButtonFace{244, 247, 251};

// In the board's header this is also where the arrow's click area ends and the name's begins.
constexpr int kSectionTitleX = 22;
constexpr int kCloseBoxRoom = 20;
constexpr int kTickBoxSize = 13;
constexpr int kTickBoxSlack = 4; // a click this far left of a box still counts

int HeaderTextWidth(std::string_view text)
{
    // Measures without a painter, so that click handlers can work out the same boxes as the
    // drawing code.
    return ui::MeasureText(HeaderFont(), text).width;
}

// ---- Parts of a header

void DrawHeaderBackground(ui::Painter& painter)
{
    painter.FillGradient(painter.Bounds(), ui::HighlightColour(), kGradientEnd, ui::Orientation::Horizontal);
    // DrawTitle draws and measures in the painter's current font, so the background has to be
    // drawn before the title.
    painter.SetFont(HeaderFont());
}

// Gives the x at which the title ends.
int DrawTitle(ui::Painter& painter, int x, int limit, std::string_view title)
{
    painter.TextIn({x, 0, limit - x, painter.Height()}, title, ui::kWhite);
    // A title too long for its room ends at the limit, which keeps the arrow or hint that follows
    // from being pushed further right.
    return std::min(x + painter.TextWidth(title), limit);
}

void DrawDownArrow(ui::Painter& painter, double x, double width)
{
    // The tip hangs 0.6 of the width below the flat top: an arrow 9 wide is 5.4 high.
    const double top = (painter.Height() - width / 2) / 2;
    painter.FillPolygon({{x, top}, {x + width, top}, {x + width / 2, top + width * 0.6}}, ui::kWhite);
}

void DrawRightArrow(ui::Painter& painter, double x)
{
    const double middle = painter.Height() / 2.0;
    painter.FillPolygon({{x, middle - 4.5}, {x + 5.5, middle}, {x, middle + 4.5}}, ui::kWhite);
}

ui::Rect ButtonBox(int right, std::string_view caption)
{
    // Six pixels are left on each side of the caption. The box grows leftwards from its right
    // edge, so a longer caption moves only the left one.
    const int width = HeaderTextWidth(caption) + 12;
    return {right - width, 3, width, kPaneHeaderHeight - 6};
}

void DrawButton(ui::Painter& painter, ui::Rect box, std::string_view caption)
{
    painter.FillRect(box, kButtonFace, 3);
    painter.TextIn(box, caption, kInk, ui::Align::Centre);
}

void DrawCheckBoxCell(ui::Painter& painter, int x, bool ticked, std::string_view label)
{
    const int y = (painter.Height() - kTickBoxSize) / 2;
    const ui::Rect box{x, y, kTickBoxSize, kTickBoxSize};
    painter.FillRect(box, ui::kWhite, 2);
    painter.OutlineRect(box, kInk, 1, 2);
    if (ticked)
        painter.Polyline({{x + 3.2, y + 6.8}, {x + 5.5, y + 9.3}, {x + 9.9, y + 3.8}}, kInk, 1.7);
    // The label starts 18 from the box's left: 13 for the box and a gap of 5.
    painter.TextIn({x + 18, 0, painter.Width(), painter.Height()}, label, kInk);
}

std::string BoardTitle()
{
    return "Zedu:  " + g_Board.name;
}

// ---- The code pane

void DrawCodePaneHeader(ui::Painter& painter)
{
    constexpr std::string_view kHint = "double-click a line number for a breakpoint";
    DrawHeaderBackground(painter);
    const int title_end = DrawTitle(painter, 6, painter.Width() - 6, "Program - " + ProgramTitle());
    // Set before the hint is measured, since its width is taken in this font and not in the
    // title's.
    painter.SetFont(ui::InterfaceFont());
    // The 24 is 8 to the right of the hint and at least 16 between it and the title. In a header
    // 600 wide whose title ends at 200, a hint of 376 or more is left out.
    if (painter.Width() - title_end - 24 > painter.TextWidth(kHint))
        painter.TextIn({0, 0, painter.Width() - 8, painter.Height()}, kHint, kInk, ui::Align::Right);
}

// ---- The right pane

std::string_view DockCaption()
{
    return g_Panes.board_docked ? "Undock" : "Dock Zedu";
}

ui::Rect DockButtonBox()
{
    // The caption changes with docking, and the box's width with it, so the box is worked out
    // afresh for each drawing and click.
    return ButtonBox(kRightPaneHeader.Bounds().width - kCloseBoxRoom - 4, DockCaption());
}

void DrawDockZeduButton(ui::Painter& painter)
{
    DrawHeaderBackground(painter);
    DrawTitle(painter, 6, DockButtonBox().x - 4, g_Panes.board_docked ? "Quillon" : "Variables and Pins In Use");
    DrawButton(painter, DockButtonBox(), DockCaption());

    const ui::Rect close{painter.Width() - kCloseBoxRoom, 3, 17, kPaneHeaderHeight - 6};
    const ui::PointF centre{close.x + close.width / 2.0, close.y + close.height / 2.0};
    DrawButton(painter, close, {});
    // The two slopes mirror one stroke about the centre, which makes the cross.
    for (const int slope : {-1, 1})
        painter.Line({centre.x - 3.2, centre.y - 3.2 * slope}, {centre.x + 3.2, centre.y + 3.2 * slope}, kInk, 1.5);
}

void OnRightPaneHeaderClick(const ui::Event& click)
{
    // The close box is tested first because it lies right of the Dock button, whose test has no
    // right limit. The gap of 4 between them counts as the button, and clicks left of the button
    // do nothing.
    if (click.position.x >= kRightPaneHeader.Bounds().width - kCloseBoxRoom) {
        g_Panes.right_pane_shown = false;
        LayoutMainWindow();
    } else if (click.position.x >= DockButtonBox().x) {
        SetZeduDocked(!g_Panes.board_docked);
    }
}

// ---- The Zedu window

ui::Rect ZeduDockButtonBox()
{
    return ButtonBox(kZeduWindowHeader.Bounds().width - 6, "Dock");
}

void DrawBoardPaneHeader(ui::Painter& painter)
{
    DrawHeaderBackground(painter);
    // DrawTitle gives where the name ends, and the arrow follows 8 after it. The 20 kept free
    // holds that gap, the arrow's 7 and 5 more before the button.
    DrawDownArrow(painter, DrawTitle(painter, 8, ZeduDockButtonBox().x - 20, BoardTitle()) + 8, 7);
    DrawButton(painter, ZeduDockButtonBox(), "Dock");
}

void OnZeduWindowHeaderClick(const ui::Event& click)
{
    if (click.position.x < ZeduDockButtonBox().x)
        ShowBoardMenu();
    else
        SetZeduDocked(true);
}

// ---- Sections

struct SectionHeader {
    ui::Canvas canvas;
    // A pointer to a member, so the table can be constant while each drawing or click reads the
    // section as it is in g_Panes at that moment.
    Section PaneState::*section;
    // Null for the board, so LiveUpdateLabel, which measures the title, may be called only where
    // HasLiveUpdate is true.
    const char* title; // the board's has its name
    const char* tip;

    bool IsBoard() const { return section == &PaneState::board; }
    bool HasLiveUpdate() const { return section == &PaneState::variables; }
    // The 26 is 18 from the box's left to its label and 8 after the label.
    int KeepOpenX() const { return canvas.Bounds().width - HeaderTextWidth("Keep Open") - 26; }
    // The 30 is 18 from the box's left to its label and 12 before the Keep Open box.
    int LiveUpdateX(std::string_view label) const { return KeepOpenX() - HeaderTextWidth(label) - 30; }

    // In a narrow pane the label is cut down, and then left out.
    std::string_view LiveUpdateLabel() const
    {
        for (const std::string_view label : {"Live Update", "Live"}) {
            // The title starts at 22 and needs a gap of 12, hence 34. With a title 50 wide the box
            // may start no further left than 84: if the long label would put it at 80, the short
            // one is tried.
            if (LiveUpdateX(label) >= HeaderTextWidth(title) + 34)
                return label;
        }
        // The tick box is still drawn and can still be clicked, only without a label.
        return {};
    }
};

constexpr SectionHeader kSectionHeaders[] = {
    {kBoardHeader, &PaneState::board, nullptr,
     "The arrow shows or hides the Zedu. Click the board's name for the boards, and Undock. Keep Open: opening "
     "another pane leaves the Zedu open"},
    {kVariablesHeader, &PaneState::variables, "Variables",
     "Click to collapse or expand Variables. Live Update: the list follows the program while it runs. Keep Open "
     "(docked): opening another pane leaves it open"},
    {kPinsHeader, &PaneState::pins, "Pins In Use",
     "Click to collapse or expand Pins In Use. Keep Open (docked): opening another pane leaves it open"},
    {kWatchHeader, &PaneState::watch, "Watch",
     "Click to collapse or expand Watch. Keep Open: opening another pane leaves it open"},
};

void DrawPaneHeader(ui::Painter& painter, const SectionHeader& header)
{
    const Section& section = g_Panes.*header.section;
    DrawHeaderBackground(painter);
    if (section.open)
        DrawDownArrow(painter, 6, 9);
    else
        DrawRightArrow(painter, 8);

    DrawCheckBoxCell(painter, header.KeepOpenX(), section.keep_open, "Keep Open");
    // The title stops where the click area of the leftmost tick box begins; Live Update, if there
    // is one, moves this further left.
    int title_limit = header.KeepOpenX() - kTickBoxSlack;
    if (header.HasLiveUpdate()) {
        const std::string_view label = header.LiveUpdateLabel();
        DrawCheckBoxCell(painter, header.LiveUpdateX(label), g_LiveUpdate, label);
        title_limit = header.LiveUpdateX(label) - kTickBoxSlack;
    }
    if (header.IsBoard())
        DrawDownArrow(painter, DrawTitle(painter, kSectionTitleX, title_limit - 16, BoardTitle()) + 8, 7);
    else
        DrawTitle(painter, kSectionTitleX, title_limit, header.title);
}

void ToggleSection(Section& section)
{
    // Closing touches this section alone. Opening goes through PaneState::Open, which also closes
    // the sections not marked Keep Open.
    if (section.open)
        section.open = false;
    else
        g_Panes.Open(section);
    if (g_Panes.watch.open)
        RefreshWatchValues();
    RefreshVariablesSoon();
    LayoutMainWindow();
}

void OnPaneHeaderClick(const SectionHeader& header, int x)
{
    Section& section = g_Panes.*header.section;
    // The tests run from right to left, and each takes everything right of its own edge. Tested
    // earlier, Live Update would swallow the clicks meant for Keep Open.
    if (x >= header.KeepOpenX() - kTickBoxSlack)
        section.keep_open = !section.keep_open;
    else if (header.HasLiveUpdate() && x >= header.LiveUpdateX(header.LiveUpdateLabel()) - kTickBoxSlack)
        g_LiveUpdate = !g_LiveUpdate;
    else if (header.IsBoard() && x >= kSectionTitleX)
        ShowBoardMenu();
    else
        ToggleSection(section);
    // Needed for the two tick boxes, which change a flag without a new layout.
    header.canvas.Redraw();
}

} // namespace

ui::Item CreateCodePaneHeader()
{
    return kCodePaneHeader.Create(DrawCodePaneHeader);
}

ui::Item CreateRightPaneHeader()
{
    return kRightPaneHeader.Create(DrawDockZeduButton)
        .Tip("Undock: the Zedu in its own window again. x: hide the right pane (View > Right Pane brings it back)")
        .OnClick(OnRightPaneHeaderClick);
}

ui::Item CreateZeduWindowHeader()
{
    return kZeduWindowHeader.Create(DrawBoardPaneHeader)
        .Tip("Click the board's name for the boards. Dock: into the right pane. Click an input's label on the picture "
             "to toggle it")
        .OnClick(OnZeduWindowHeaderClick);
}

ui::Item CreateSectionHeader(ui::Canvas canvas)
{
    // The canvas must be one of those in kSectionHeaders, since the result is used without a check
    // for a miss. The handlers below keep a reference to the entry, which is valid because the
    // table lasts as long as the program.
    const SectionHeader& header =
        *std::ranges::find(kSectionHeaders, canvas.id, [](const SectionHeader& each) { return each.canvas.id; });
    return canvas.Create([&header](ui::Painter& painter) { DrawPaneHeader(painter, header); })
        .Tip(header.tip)
        .OnClick([&header](const ui::Event& click) { OnPaneHeaderClick(header, click.position.x); });
}

void RedrawPaneHeaders()
{
    for (const ui::Canvas header : {kCodePaneHeader, kRightPaneHeader, kZeduWindowHeader})
        header.Redraw();
    for (const SectionHeader& header : kSectionHeaders)
        header.canvas.Redraw();
}

ui::Font HeaderFont()
{
    return ui::InterfaceFont(9, ui::kBold);
}

std::string ProgramTitle()
{
    // Only the last part of the path is shown: a modified work/blink.bas gives "blink.bas *".
    const std::string name =
        g_ProgramPath.empty() ? "untitled" : std::filesystem::path(g_ProgramPath).filename().string();
    return g_ProgramModified ? name + " *" : name;
}

} // namespace host
