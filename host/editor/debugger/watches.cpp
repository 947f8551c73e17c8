/*
 * Keeps the list of watched expressions and shows the value and type that the current engine gives
 * for each. g_WatchList and the rows of the list gadget run in parallel, row for row, so adding,
 * removing and clearing change both. Values are asked for again by RefreshWatchValues and never
 * stored beside the expressions. The same engine also supplies the value tip shown over the code
 * while a run is paused.
 */
#include "host/editor/debugger/watches.h"

#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/editor/editor_text.h"
#include "host/editor/frontend.h"
#include "host/editor/text/declared_names.h"
#include "host/editor/text/lexer.h"
#include "host/interpreter/core/formatting.h"
#include "host/interpreter/engine.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/text/name_spellings.h"
#include "host/interpreter/text/source_line.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/main_gadgets.h"
#include "host/toolkit/menus.h"

#include <algorithm>
#include <array>

namespace host {
namespace {

constexpr size_t kLongestTip = 200;
constexpr int kValueColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kMostWatchesKept = 1000;

void AddWatchFromSelection()
{
    int from = Sci(sci::SCI_GETSELECTIONSTART);
    int to = Sci(sci::SCI_GETSELECTIONEND);
    // An empty selection, or one that spans lines, gives way to the word at the caret. A type
    // suffix is no part of the editor's word, so it is added by hand, and only after a real word:
    // with the caret in NAME of NAME$, the watch is NAME$.
    if (from == to || LineAt(from) != LineAt(to)) {
        from = Sci(sci::SCI_WORDSTARTPOSITION, CaretPosition(), true);
        to = Sci(sci::SCI_WORDENDPOSITION, CaretPosition(), true);
        const char next = static_cast<char>(Sci(sci::SCI_GETCHARAT, to));
        if (from < to && (next == '$' || next == '%' || next == '!'))
            ++to;
    }
    if (from >= to)
        return SetStatusText("Select an expression, or put the caret on a variable, then Add Watch");
    AddWatch(GetEditorChars(from, to));
}

void WatchSelectedVariable()
{
    const int row = ui::kVariablesList.Selected();
    if (row < 0)
        return SetStatusText("Click a variable first, then right-click it");
    const std::string name(common::Trim(ui::kVariablesList.Cell(row, 0)));
    if (!name.empty())
        AddWatch(name);
}

void RemoveSelectedWatch()
{
    const int row = ui::kWatchList.Selected();
    // The row is checked against the vector as well, since the same number is used to erase from
    // it.
    if (row < 0 || row >= static_cast<int>(g_WatchList.size()))
        return SetStatusText("Select a watch to remove first");
    g_WatchList.erase(g_WatchList.begin() + row);
    ui::kWatchList.RemoveRow(row);
}

void RemoveAllWatches()
{
    g_WatchList.clear();
    ui::kWatchList.Clear();
}

// Puts in the rows with empty values first, as RefreshWatchValues only writes to rows that exist.
void FillWatchList()
{
    std::vector<ui::ListRow> rows;
    for (const std::string& expression : g_WatchList)
        rows.push_back({expression, "", ""});
    ui::kWatchList.SetRows(rows);
    RefreshWatchValues();
}

void BindSettings(ui::Settings& settings)
{
    settings.Group("Options").BindList("Watches", g_WatchList, '\t', kMostWatchesKept);
}

void Start()
{
    ui::OnCommand(ui::Command::AddWatchFromSelection, AddWatchFromSelection);
    ui::OnCommand(ui::Command::WatchVariable, WatchSelectedVariable);
    ui::kVariablesList.On(ui::EventType::RightClick, [] {
        ui::ShowPopupMenu(ui::kMainWindow, {{ui::Command::WatchVariable, "Add variable to Watch List"}});
    });
    ui::OnCommand(ui::Command::WatchReturn, [] { AddWatch(ui::kWatchExpression.Text()); });
    ui::kWatchAdd.OnClick([] { AddWatch(ui::kWatchExpression.Text()); });
    ui::kWatchRemove.OnClick(RemoveSelectedWatch);
    ui::kWatchRemoveAll.OnClick(RemoveAllWatches);
    FillWatchList();
    // A value tip belongs to the pause in which it was shown.
    ui::OnTick(ui::SlowTick::Other, [] {
        // The tick comes in every state of the run, so a tip left over after a resume or an end is
        // taken away here.
        if (!CurrentRun().IsPaused() && ui::kCodeEditor.Exists() && Sci(sci::SCI_CALLTIPACTIVE))
            Sci(sci::SCI_CALLTIPCANCEL);
    });
}

const ui::Feature kFeature({.settings = BindSettings, .start = Start});

} // namespace

std::string EvaluateWatch(std::string_view expression, std::string& type)
{
    // Cleared first, so that a blank expression doesn't return with the caller's old type.
    type.clear();
    expression = common::Trim(expression);
    if (expression.empty())
        return {};
    return CurrentEngine().Watch(expression, type);
}

void AddWatch(std::string_view text)
{
    const std::string expression(common::Trim(text));
    if (expression.empty())
        return;
    if (IsConstantName(expression))
        return SetStatusText(expression + " is a CONST: it never changes, so it isn't added to the Watch list");
    // Opened before the search for duplicates, so the user sees the existing entry when the
    // expression is already there.
    if (!IsWatchPaneOpen())
        ShowWatchPane(true);
    for (const std::string& watch : g_WatchList) {
        if (common::EqualsIgnoringCase(watch, expression))
            return SetStatusText("Already in the Watch window: " + expression);
    }
    // The vector and the list each get the entry at their end, which keeps their rows matched. The
    // refresh below then fills in its value.
    g_WatchList.push_back(expression);
    ui::kWatchList.AddRow({expression, "", ""});
    ui::kWatchExpression.SetText("");
    RefreshWatchValues();
}

void RefreshWatchValues()
{
    if (!IsWatchPaneOpen() || !ui::kWatchList.Exists())
        return;
    // Bounded by both counts, so a difference between them can't lead past the end of either. A
    // cell is written only when its text changed.
    for (int row = 0; row < static_cast<int>(g_WatchList.size()) && row < ui::kWatchList.RowCount(); ++row) {
        std::string type;
        const std::string value = EvaluateWatch(g_WatchList[row], type);
        if (ui::kWatchList.Cell(row, kValueColumn) != value)
            ui::kWatchList.SetCell(row, kValueColumn, value);
        if (ui::kWatchList.Cell(row, kTypeColumn) != type)
            ui::kWatchList.SetCell(row, kTypeColumn, type);
    }
}

// Only the results are wiped; the expressions stay for the next run.
void ClearWatchValues()
{
    if (!ui::kWatchList.Exists())
        return;
    for (int row = 0; row < ui::kWatchList.RowCount(); ++row) {
        ui::kWatchList.SetCell(row, kValueColumn, "");
        ui::kWatchList.SetCell(row, kTypeColumn, "");
    }
}

void ShowHoverValueTip(int position)
{
    if (!CurrentRun().IsActive() || !CurrentRun().IsPaused() || position < 0)
        return;
    const std::string_view text = GetEditorChars();
    // A position past the end is brought back to it. From there the name is widened to both sides,
    // so any position within it finds the same name.
    size_t start = std::min<size_t>(position, text.size());
    size_t end = start;
    while (start > 0 && source::IsIdentifierChar(text[start - 1]))
        --start;
    while (end < text.size() && source::IsIdentifierChar(text[end]))
        ++end;
    // A digit at the start means a number, which has no value worth a tip.
    if (start == end || common::IsDigit(text[start]))
        return;
    if (end < text.size() && (text[end] == '$' || text[end] == '%' || text[end] == '!'))
        ++end;
    // Takes in an index up to its matching bracket: in A(B(1)) the depth goes 1, 2, 1, 0 and the
    // whole of it is evaluated. The search ends with the line, and an index still open there gives
    // no tip.
    if (end < text.size() && text[end] == '(') {
        int depth = 0;
        size_t close = end;
        for (; close < text.size() && text[close] != '\r' && text[close] != '\n'; ++close) {
            depth += (text[close] == '(') - (text[close] == ')');
            if (depth == 0)
                break;
        }
        if (depth != 0 || close >= text.size())
            return;
        end = close + 1;
    }
    const std::string expression(text.substr(start, end - start));

    const std::optional<std::string> value = CurrentEngine().HoverValue(expression);
    if (!value)
        return;
    std::string tip = expression + " = " + *value;
    // Counted in bytes: a text of 250 is cut to its first 200 and then gets " ...".
    if (tip.size() > kLongestTip)
        tip.replace(kLongestTip, std::string::npos, " ...");
    Sci(sci::SCI_CALLTIPSHOW, static_cast<intptr_t>(start), reinterpret_cast<intptr_t>(tip.c_str()));
}

bool IsRoutineDeclaredInEditor(std::string_view name)
{
    return g_DeclaredNames.routines.Find(name) != nullptr;
}

bool IsKeywordInEditor(std::string_view name)
{
    // Any style but plain counts, so the lexer's tables alone decide what a keyword is.
    return GetKeywordStyle(name) != CodeStyle::Plain;
}

} // namespace host
