/*
 * Fills the Variables list from the current engine and changes only what differs from the rows
 * shown last. Refreshes come from a timer, from the run's events and from an edit, and they all
 * pass through RefreshVariablesPane. The texts of the last rows and keys decide how much of the
 * list is touched, so they must be forgotten whenever the list is emptied. While a program runs,
 * the timer spaces its refreshes by what the last one cost.
 */
#include "host/editor/debugger/variables_pane.h"

#include "common/basic/watch_condition.h"
#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/editor/debugger/break_on.h"
#include "host/editor/debugger/live_update.h"
#include "host/editor/debugger/watches.h"
#include "host/editor/frontend.h"
#include "host/interpreter/core/formatting.h"
#include "host/interpreter/core/run/debugging.h"
#include "host/interpreter/core/variables/scopes.h"
#include "host/interpreter/engine.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/text/name_spellings.h"
#include "host/toolkit/dialogs.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/main_gadgets.h"
#include "platform/clock.h"

#include <algorithm>

namespace host {
namespace {

constexpr int kNameColumn = 0;
constexpr int kScopeColumn = 5;
constexpr int kColumnCount = 6;
constexpr int64_t kRefreshCostFactor = 19; // a live refresh takes at most a twentieth of the time

// The rows last shown, joined to one text, and below it their names and scopes alone. ShowRows
// compares new rows with these.
std::string g_shown_rows;
std::string g_shown_keys;
int64_t g_next_live_refresh = 0;
bool g_refresh_soon = true;
bool g_hide_until_run = false; // the tables still hold a finished program's variables, which the next run replaces

// The cells must keep this order, since kNameColumn and kScopeColumn index into it. Constants are
// left out.
std::vector<ui::ListRow> MakeRows(const std::vector<EngineVariable>& variables)
{
    std::vector<ui::ListRow> rows;
    for (const EngineVariable& variable : variables) {
        if (!common::UpperCase(variable.type).starts_with("CONST"))
            rows.push_back({ApplyDeclaredNameCase(variable.name), variable.type, variable.value, variable.pin,
                            variable.use, variable.scope});
    }
    return rows;
}

std::string JoinRows(const std::vector<ui::ListRow>& rows, bool keys_only)
{
    std::string text;
    for (const ui::ListRow& row : rows)
        text += (keys_only ? row[kNameColumn] + "|" + row[kScopeColumn] : common::Join(row, "\n")) + "\r";
    return text;
}

void ShowRows(std::vector<ui::ListRow> rows)
{
    // Variables of the same name in different scopes keep the engine's order, so they don't change
    // places from one refresh to the next.
    std::ranges::stable_sort(rows, [](const ui::ListRow& a, const ui::ListRow& b) {
        return common::UpperCase(a[kNameColumn]) < common::UpperCase(b[kNameColumn]);
    });
    const std::string text = JoinRows(rows, false);
    if (text == g_shown_rows)
        return;
    g_shown_rows = text;
    const std::string keys = JoinRows(rows, true);
    const ui::List list = ui::kVariablesList;
    // With the same variables in the same order, only the cells that changed are written, which
    // leaves the rows and the selection alone. The row count is compared too, in case the list no
    // longer holds what the texts say. Column 0 is skipped because equal keys mean equal names.
    if (keys == g_shown_keys && list.RowCount() == static_cast<int>(rows.size())) {
        for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
            for (int column = 1; column < kColumnCount; ++column) {
                if (list.Cell(row, column) != rows[row][column])
                    list.SetCell(row, column, rows[row][column]);
            }
        }
        return;
    }

    g_shown_keys = keys;
    const int selected = list.Selected();
    // The selection is remembered by name and scope, as its row number may shift. With nothing
    // selected the key is empty and matches no row, because each row's key has a "|" in it.
    const std::string selected_key =
        selected >= 0 ? list.Cell(selected, kNameColumn) + "|" + list.Cell(selected, kScopeColumn) : "";
    list.SetRows(rows);
    const auto found = std::ranges::find_if(
        rows, [&](const ui::ListRow& row) { return row[kNameColumn] + "|" + row[kScopeColumn] == selected_key; });
    list.Select(found == rows.end() ? -1 : static_cast<int>(found - rows.begin()));
}

// In the deepest level whose routine is the scope; nullptr when there is none, or the row is the core's.
Variable* FindEditableVariable(const std::string& name, const std::string& scope)
{
    return CurrentEngine().EditableVariable(name, scope);
}

// An array's row is named as its key, "A()"; a structure's has its key's "{}" taken off.
std::string VariableKey(const std::string& name, const std::string& type)
{
    return type == "STRUCT" ? name + "{}" : name;
}

void EditVariableValue()
{
    const ui::List list = ui::kVariablesList;
    const int row = list.Selected();
    if (row < 0)
        return;
    // The list shows the name in its declared case, so it is brought to upper case for the lookup.
    const std::string name = common::UpperCase(list.Cell(row, kNameColumn));
    Variable* variable = FindEditableVariable(VariableKey(name, list.Cell(row, 1)), list.Cell(row, kScopeColumn));
    if (!variable)
        return;
    if (variable->value.is_const || variable->IsArray() || variable->IsStructure())
        return SetStatusText(name +
                             " can't be changed here (a constant, an array or a structure: change its elements)");

    SimVar& value = variable->value;
    const std::string now = value.IsString() ? common::ToUtf8(value.text) : FormatNumber(value.AsNumber());
    const std::optional<std::string> answer = ui::AskText("Quillon - Change Value", "New value for " + name + ":", now);
    // Cancelling or leaving the value unchanged does nothing. A blank answer is refused for a
    // number but accepted for a string, which then becomes empty.
    if (!answer || *answer == now || (!value.IsString() && common::Trim(*answer).empty()))
        return;
    if (value.IsString())
        value.text = common::ToUtf16(*answer);
    else
        value.SetNumber(common::ParseWatchNumber(*answer));
    SetStatusText(name + " changed to " + *answer);
    // The keys are kept, so the refresh takes the cell-by-cell way and the row stays selected.
    g_shown_rows.clear();
    RefreshVariablesPane();
}

void RefreshOnTimer()
{
    const int64_t now = platform::ElapsedMilliseconds();
    const bool running = CurrentRun().IsActive() && !CurrentRun().IsPaused();
    // Only a running program is held back; otherwise each tick refreshes. A request for a refresh
    // soon overrides both the live setting and the waiting time.
    if (running && !g_refresh_soon && (!g_LiveUpdate || now < g_next_live_refresh))
        return;
    g_refresh_soon = false;
    RefreshVariablesPane();
    RefreshWatchValues();
    const int64_t cost = platform::ElapsedMilliseconds() - now;
    // Counted from the start of the refresh: one that began at 1000 and took 10 ms puts the next
    // at 1200, so it used 10 ms out of 200.
    g_next_live_refresh = now + cost * (kRefreshCostFactor + 1);
}

// A program's run begins with clean panes; a pause shows the values where the run stands at once, and so does an end
// by an error, whose variables the engine keeps while the user reads the report.
void FollowRun(RunEvent event)
{
    const Run& run = CurrentRun();
    // A typed statement is a run as well, but it leaves the panes as they are.
    if (event == RunEvent::Started && !run.IsTypedStatement())
        ClearRunPanes();
    else if (event == RunEvent::Paused || (event == RunEvent::Ended && run.Outcome().end == RunEnd::Error))
        ShowRunPaused();
}

void Start()
{
    CurrentRun().Listen(FollowRun);
    ui::kVariablesList.On(ui::EventType::DoubleClick, EditVariableValue);
    ui::OnTick(ui::SlowTick::Variables, RefreshOnTimer);
}

const ui::Feature kFeature({.start = Start});

} // namespace

void RefreshVariablesPane()
{
    // Done even when the pane is hidden, as it comes before the checks that return early.
    BuildPinUsageList();
    if (!IsVariablesPaneVisible() || !ui::kVariablesList.Exists())
        return;
    if (g_hide_until_run)
        return;
    // When the engine has no answer, the list keeps its last rows, unlike with an empty set, which
    // clears them.
    if (const std::optional<std::vector<EngineVariable>> variables = CurrentEngine().Variables())
        ShowRows(MakeRows(*variables));
}

void ClearRunPanes()
{
    ForgetShownVariables();
    ClearWatchValues();
    HighlightLine(0);
}

void ShowRunPaused()
{
    RefreshVariablesPane();
    RefreshWatchValues();
}

// The texts go together with the rows. If they stayed, the same variables would be taken as
// already shown and the list would remain empty.
void ForgetShownVariables()
{
    g_shown_rows.clear();
    g_shown_keys.clear();
    ui::kVariablesList.Clear();
}

void ShowVariablesAgain()
{
    g_hide_until_run = false;
}

void OnRunRefused()
{
    // Holds off every refresh until ShowVariablesAgain, or the next tick would bring the old rows
    // back.
    g_hide_until_run = true;
    if (ui::kVariablesList.Exists())
        ForgetShownVariables();
}

void RefreshVariablesSoon()
{
    g_refresh_soon = true;
}

} // namespace host
