/*
 * Builds the tool window that holds the command box and the Break On grid, and works out where its
 * gadgets go. Three shared values drive the layout: the pane's width, the number of rows shown and
 * the column shares. A change to one of them, by dragging a header divider, fitting the window to
 * a width or fitting the grid to the rows in use, is followed by LayoutCommandPane, which places
 * everything again. The lamp of the row that stopped the program stands apart from this and needs
 * only a redraw.
 */
#include "host/editor/debugger/command_window.h"

#include "common/text/split.h"
#include "host/editor/debugger/live_update.h"
#include "host/interpreter/frontend.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/main_gadgets.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace host {
namespace {

using namespace ui;

constexpr Container kPane{kCommandWindow, 111};
constexpr Label kCommandLabel{kCommandWindow, 112};
constexpr Label kGridTitle{kCommandWindow, 115};

constexpr int kMargin = 6;
constexpr int kUsualPaneWidth = 700;
constexpr int kNarrowestPane = 480; // the five columns keep some 80 pixels each
constexpr int kHeaderTop = 52;
constexpr int kHeaderHeight = 21;
constexpr int kGridTop = 76;
constexpr int kRowPitch = 26;
constexpr int kFewestRows = 3;

// The lamp, the On box and the clear button come first; the five columns share the rest, in thousandths.
constexpr int kFixedColumnsWidth = 72;
constexpr int kWholeShare = 1000;
constexpr int kSmallestShare = 60;
constexpr std::array<const char*, 5> kColumnTitles = {"Variable", "Current Value", "Break On...", "Target", "Index"};
constexpr int kColumnCount = kColumnTitles.size();

// Each share is at least kSmallestShare and their sum at most kWholeShare: ReadColumnShares
// refuses text that breaks this, and DragDivider relies on it.
std::array<int, kColumnCount> g_column_shares = {200, 200, 200, 200, 200};
int g_pane_width = kUsualPaneWidth;
int g_visible_rows = kFewestRows;
int g_BreakOnHitRow = -1;
int g_dragged_divider = 0; // the column right of it; 0 for none

// The left edge of a column, or for column 5 the right edge of the last one, which is tied to the
// whole share so that the grid ends exactly at the pane's edge. With a width of 700 and equal
// shares, column 1 starts at 72 + 200 * 628 / 1000 = 197, and column 5 gives 700.
int BreakOnColumnX(int column)
{
    const int shares =
        column < kColumnCount ? std::reduce(g_column_shares.begin(), g_column_shares.begin() + column) : kWholeShare;
    return kFixedColumnsWidth + shares * (g_pane_width - kFixedColumnsWidth) / kWholeShare;
}

// Rows from g_visible_rows on are placed too, but hidden, so another layout is enough to bring
// them out.
void LayoutRow(int row)
{
    constexpr int kIndexBoxRoom = 56;
    const int y = kGridTop + row * kRowPitch;
    const bool shown = row < g_visible_rows;
    const auto place = [&](Gadget gadget, Rect bounds) {
        gadget.Place(bounds);
        gadget.Show(shown);
    };
    const auto cell = [&](int column) {
        return Rect{BreakOnColumnX(column), y, BreakOnColumnX(column + 1) - BreakOnColumnX(column) - 2, 24};
    };

    // The index box is cut out of the variable's own cell, so the other columns stay put. With a
    // cell at 72 that is 123 wide, the variable box shrinks to 67 and the index box runs from 141
    // to 195, where the cell ended before.
    const bool is_array = (kBreakOnVariable + row).Text().find("()") != std::string::npos;
    Rect variable = cell(0);
    variable.width -= is_array ? kIndexBoxRoom : 0;
    place(kBreakOnLight + row, {3, y + 3, 18, 18});
    place(kBreakOnEnabled + row, {29, y + 3, 18, 18});
    place(kBreakOnClear + row, {48, y + 1, 22, 22});
    place(kBreakOnVariable + row, variable);
    place(kBreakOnValue + row, cell(1));
    place(kBreakOnCondition + row, cell(2));
    place(kBreakOnTarget + row, cell(3));
    place(kBreakOnLastIndex + row, cell(4));
    (kBreakOnIndex + row).Place({variable.Right() + 2, y, kIndexBoxRoom - 2, 24});
    (kBreakOnIndex + row).Show(shown && is_array);
}

void LayoutCommandPane()
{
    constexpr int kRunWidth = 66;
    const int width = g_pane_width;
    const int height = kGridTop + g_visible_rows * kRowPitch;
    kPane.Place({kMargin, kMargin, width, height});
    kCommandWindow.Resize({width + 2 * kMargin, height + 2 * kMargin});
    kCommandLabel.Place({0, 6, 70, 18});
    kCommandBox.Place({72, 2, width - 76 - kRunWidth, 24});
    kCommandRun.Place({width - kRunWidth, 2, kRunWidth, 24});
    kGridTitle.Place({0, 32, width, 18});
    kBreakOnHeader.Place({0, kHeaderTop, width, kHeaderHeight});
    for (int row = 0; row < kBreakOnRowCount; ++row)
        LayoutRow(row);
    // The titles and dividers are painted from the shares, which can change while the header's own
    // bounds stay the same.
    kBreakOnHeader.Redraw();
}

void DrawBreakOnHeader(Painter& painter)
{
    constexpr Colour kLine{196, 201, 208};
    constexpr Colour kInk{28, 32, 38};
    painter.Clear({228, 231, 236});
    painter.OutlineRect(painter.Bounds(), kLine);
    painter.SetFont(InterfaceFont(9, kBold));
    painter.TextIn({24, 0, 24, kHeaderHeight}, "On", kInk, Align::Centre);
    for (const int x : {23, 47})
        painter.FillRect({x, 0, 1, kHeaderHeight}, kLine);
    for (int column = 0; column < kColumnCount; ++column) {
        const int x = BreakOnColumnX(column);
        painter.FillRect({x - 1, 0, 1, kHeaderHeight}, kLine);
        painter.TextIn({x + 4, 0, BreakOnColumnX(column + 1) - x - 8, kHeaderHeight}, kColumnTitles[column], kInk);
    }
}

// Only the row that stopped the program shows a lamp.
void DrawBreakOnLight(Painter& painter, bool lit)
{
    constexpr double kRadius = 6;
    if (!lit)
        return;
    painter.FillCircle({9, 9}, kRadius, Colour{255, 30, 30});
    painter.OutlineCircle({9, 9}, kRadius, Colour{40, 40, 40});
}

// Takes a grab within four pixels of a divider. The left edge of column 0 is fixed and is not
// tried, which leaves 0 free to mean none.
int DividerAt(int x)
{
    for (int divider = kColumnCount - 1; divider > 0; --divider) {
        if (std::abs(x - BreakOnColumnX(divider)) <= 4)
            return divider;
    }
    return 0;
}

// Only the two columns beside the divider trade width, and their sum is kept, so the other
// dividers hold still. At a width of 700 with equal shares, dragging divider 1 to x = 260 wants
// (260 - 72) * 1000 / 628 = 299, which leaves 101 for its neighbour. A pointer far outside is held
// by the clamp, whose limits are in order because both shares are at least the smallest.
void DragDivider(int divider, int x)
{
    int& left = g_column_shares[divider - 1];
    int& right = g_column_shares[divider];
    const int both = left + right;
    const int wanted = (x - BreakOnColumnX(divider - 1)) * kWholeShare / (g_pane_width - kFixedColumnsWidth);
    left = std::clamp(wanted, kSmallestShare, both - kSmallestShare);
    right = both - left;
    LayoutCommandPane();
}

void OnBreakOnHeaderMouse(const Event& event)
{
    const int x = event.position.x;
    if (event.type == EventType::LeftDown)
        g_dragged_divider = DividerAt(x);
    else if (event.type == EventType::LeftUp)
        g_dragged_divider = 0;
    else if (event.type == EventType::MouseMove && g_dragged_divider != 0)
        DragDivider(g_dragged_divider, x);
    // During a drag the cursor keeps its shape even when the pointer has run ahead of a divider
    // that reached its limit.
    kBreakOnHeader.SetCursor(g_dragged_divider != 0 || DividerAt(x) != 0 ? Cursor::LeftRight : Cursor::Arrow);
}

// The lamp's painter holds its row by value but reads g_BreakOnHitRow each time it paints, so
// moving the lamp takes no new gadget.
std::vector<Item> CreateRow(int row)
{
    return {
        (kBreakOnLight + row)
            .Create([row](Painter& painter) { DrawBreakOnLight(painter, row == g_BreakOnHitRow); })
            .Tip("Lights up when this row stopped the program"),
        (kBreakOnEnabled + row).Create({}, true).Tip("Use this row's Break On (untick to keep it but not stop)"),
        (kBreakOnClear + row).Create("×").Tip("Clear this row: no variable, no Break On, no target"),
        (kBreakOnVariable + row).Create().Tip("Choose a variable to watch"),
        (kBreakOnIndex + row)
            .Create()
            .Tip("Just one element of this array: its index, e.g. 750 (or 2,3 for a 2-D array). Empty: the whole array "
                 "(the element last used)"),
        (kBreakOnValue + row).Create({}, FieldStyle::ReadOnly),
        (kBreakOnCondition + row)
            .Create({"", "Value Change", "Value Increase", "Value Decrease", "Equals Target", "> Target", "< Target",
                     "Rising Edge", "Falling Edge"})
            .Tip("Stop the program on the line where this happens to the variable"),
        (kBreakOnTarget + row).Create().Tip("The value for Equals Target (a number, or text for a string variable)"),
        (kBreakOnLastIndex + row)
            .Create({}, FieldStyle::ReadOnly)
            .Tip("For a whole array, e.g. A(): the index last read or written (its value is in Current Value)"),
    };
}

void CreateCommandWindow()
{
    // LayoutCommandPane gives them their places, which follow the window's width.
    std::vector<Item> gadgets = {
        kCommandLabel.Create("Command:"),
        kCommandBox.CreateEditable().Tip("Type a statement or expression, e.g. ? KX.INFO(VERSION) or PIN(GP15) = 1, "
                                         "then Enter (Up / Down or the drop-down for the last 20)"),
        kCommandRun.Create("Run"),
        kGridTitle.Create("Set Conditional Breakpoints").WithFont(InterfaceFont(9, kBold)),
        kBreakOnHeader.Create(DrawBreakOnHeader).OnMouse(OnBreakOnHeaderMouse),
    };
    for (int row = 0; row < kBreakOnRowCount; ++row)
        std::ranges::move(CreateRow(row), std::back_inserter(gadgets));
    kCommandWindow.Create("Quillon - Command and Breakpoints", {}, WindowStyle::Tool,
                          Fixed({kPane.Create(Fixed(gadgets))}));
    LayoutCommandPane();
}

void ReadColumnShares(std::string_view text)
{
    const std::vector<std::string> fields = common::Split(text, ',');
    std::array<int, kColumnCount> shares;
    // The saved shares are taken all together or not at all. A field that is no number becomes 0
    // and fails the minimum. The range check comes before the sum, which therefore adds only
    // numbers below 1000. A sum under 1000 is accepted: the last column then reaches to the pane's
    // edge all the same.
    if (fields.size() != shares.size())
        return;
    std::ranges::transform(fields, shares.begin(), [](const std::string& field) { return std::atoi(field.c_str()); });
    if (std::ranges::all_of(shares, [](int share) { return share >= kSmallestShare && share < kWholeShare; }) &&
        std::reduce(shares.begin(), shares.end()) <= kWholeShare)
        g_column_shares = shares;
}

void BindSettings(Settings& settings)
{
    SettingsGroup options = settings.Group("Options");
    ReadColumnShares(options.Read("BreakColumns").value_or(""));
    // Built after the read, so the text written holds the shares now in force, also when the
    // stored text was missing or refused.
    std::vector<std::string> fields;
    for (const int share : g_column_shares)
        fields.push_back(std::to_string(share));
    options.Bind("LiveVars", g_LiveUpdate).Write("BreakColumns", common::Join(fields, ","));
}

const Feature kFeature({.settings = BindSettings, .start = CreateCommandWindow});

} // namespace

int FitCommandWindowWidth(int window_width)
{
    // The width asked for includes both margins, the pane's does not: 600 gives a pane of 588 and
    // returns 600, while 300 is raised to a pane of 480 and returns 492.
    g_pane_width = std::clamp(window_width - 2 * kMargin, kNarrowestPane, kUsualPaneWidth);
    LayoutCommandPane();
    return g_pane_width + 2 * kMargin;
}

void FitBreakOnGrid()
{
    // Counts from the bottom, so an empty row between used ones stays visible. With variables in
    // rows 0 and 4, used_rows is 5 and six rows are shown if the grid has that many; with none,
    // the minimum of three applies.
    int used_rows = kBreakOnRowCount;
    while (used_rows > 0 && (kBreakOnVariable + (used_rows - 1)).Text().empty())
        --used_rows;
    g_visible_rows = std::clamp(used_rows + 1, kFewestRows, kBreakOnRowCount);
    LayoutCommandPane();
}

void SetHitBreakOnRow(int hit_row)
{
    g_BreakOnHitRow = hit_row;
    // Every lamp is redrawn, because the one lit before has to go out as well. A hit_row of -1
    // matches no row and puts them all out.
    for (int row = 0; row < kBreakOnRowCount; ++row)
        (kBreakOnLight + row).Redraw();
}

int HitBreakOnRow()
{
    return g_BreakOnHitRow;
}

} // namespace host
