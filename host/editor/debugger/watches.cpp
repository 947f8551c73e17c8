#include "host/editor/debugger/watches.h"

#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/editor/editor_text.h"
#include "host/editor/frontend.h"
#include "host/editor/text/declared_names.h"
#include "host/editor/text/lexer.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/formatting.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/debugging.h"
#include "host/interpreter/core/variables/scopes.h"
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

// Reading these consumes input or data, moves the random sequence or runs code.
constexpr std::string_view kChangingNames[] = {"INKEY$", "RND",  "INPUT$", "SPI", "SPI2",
                                               "LINPUT", "DIR$", "EVAL",   "CALL"};

bool IsRoutineOfProgram(std::string_view name)
{
    return g_DeclaredNames.routines.Find(name) || IsFunctionName(name);
}

// A pin's own name, as in PIN(GP21), which is no variable.
bool IsGpName(std::string_view name)
{
    return name.size() > 2 && name.starts_with("GP") && std::ranges::all_of(name.substr(2), [](char c) { return common::IsDigit(c); });
}

bool Exists(std::string_view name, bool is_array)
{
    if (!is_array && IsGpName(name))
        return true;
    const std::string key = is_array ? std::string(name) + "()" : std::string(name);
    for (int level = g_ScopeLevel; level >= 0; --level) {
        if (FindVariableInScope(level, key))
            return true;
    }
    return GetKeywordStyle(name) != CodeStyle::Plain;
}

struct HostResult {
    bool ok = false;
    bool consumed_all = false;
    std::string value;
    bool is_string = false;
};

// Reading an element marks it as the array's last used one, which a Break On row on the whole array looks at.
class LastUsedElements {
public:
    LastUsedElements()
    {
        for (int level = 0; level <= g_ScopeLevel; ++level) {
            for (Variable* variable : g_ScopeTable[level].variables) {
                if (variable->IsArray())
                    saved_.emplace_back(VariableRef(*variable), variable->last_used);
            }
        }
    }
    ~LastUsedElements()
    {
        for (const auto& [array, last_used] : saved_) {
            if (Variable* variable = array.Owner())
                variable->last_used = last_used;
        }
    }
    LastUsedElements(const LastUsedElements&) = delete;
    LastUsedElements& operator=(const LastUsedElements&) = delete;

private:
    std::vector<std::pair<VariableRef, std::optional<ArrayIndex>>> saved_;
};

// The statement that the run stands at is left exactly as it was.
HostResult EvaluateOnHost(std::string_view expression)
{
    const LastUsedElements kept_last_used;
    const InterpError saved_error = g_InterpError;
    const bool was_pending = ErrorPending();
    ClearInterpreterError();
    HostResult result;
    {
        const ScannerGuard guard(common::ToUtf16(expression));
        const InterpValue value = EvalExpression();
        result.consumed_all = !ErrorPending() && AtStatementEnd();
        if (!ExpectStatementEnd()) {
            result.value = g_InterpError.message;
        } else {
            result.ok = true;
            result.is_string = value.IsString();
            result.value = result.is_string ? common::ToUtf8(value.text) : FormatNumber(value.number);
        }
    }
    g_InterpError = saved_error;
    g_StepFlags.error_pending = was_pending;
    return result;
}

void AddWatchFromSelection()
{
    int from = Sci(sci::SCI_GETSELECTIONSTART);
    int to = Sci(sci::SCI_GETSELECTIONEND);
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
        if (!CurrentRun().IsPaused() && ui::kCodeEditor.Exists() && Sci(sci::SCI_CALLTIPACTIVE))
            Sci(sci::SCI_CALLTIPCANCEL);
    });
}

const ui::Feature kFeature({.settings = BindSettings, .start = Start});

} // namespace

std::string ScreenWatchExpression(std::string_view expression)
{
    for (size_t at = 0; at < expression.size();) {
        const char ch = expression[at];
        if (ch == '"') {
            const size_t close = expression.find('"', at + 1);
            if (close == std::string_view::npos)
                break;
            at = close + 1;
        } else if (ch == '&') {
            ++at;
            while (at < expression.size() && source::IsIdentifierChar(expression[at]))
                ++at;
        } else if (common::IsLetter(ch) || ch == '_') {
            size_t end = at;
            while (end < expression.size() && source::IsIdentifierChar(expression[end]))
                ++end;
            if (end < expression.size() && (expression[end] == '$' || expression[end] == '%' || expression[end] == '!'))
                ++end;
            const std::string name = common::UpperCase(expression.substr(at, end - at));
            const size_t next = expression.find_first_not_of(" \t", end);
            const bool bracket = next != std::string_view::npos && expression[next] == '(';
            at = end;
            if (std::ranges::find(kChangingNames, name) != std::end(kChangingNames))
                return "(not worked out: " + name + " would change what the program sees)";
            if (IsRoutineOfProgram(name))
                return "(not worked out: it would run the FUNCTION " + name + ")";
            if (!Exists(name, bracket))
                return "(no variable " + name + " yet)";
        } else {
            ++at;
        }
        // A name character right after a number belongs to it: "1E5" holds no name.
        while (at < expression.size() && common::IsDigit(expression[at - 1]) &&
               source::IsIdentifierChar(expression[at]))
            ++at;
    }
    return {};
}

std::string EvaluateWatch(std::string_view expression, std::string& type)
{
    type.clear();
    expression = common::Trim(expression);
    if (expression.empty())
        return {};
    return CurrentEngine().Watch(expression, type);
}

std::string EvaluateHostWatch(std::string_view expression, std::string& type)
{
    if (std::string refusal = ScreenWatchExpression(expression); !refusal.empty())
        return refusal;
    const HostResult result = EvaluateOnHost(expression);
    if (!result.ok)
        return "(" + result.value + ")";
    type = result.is_string ? "String" : "Number";
    return result.is_string ? "\"" + result.value + "\"" : result.value;
}

void AddWatch(std::string_view text)
{
    const std::string expression(common::Trim(text));
    if (expression.empty())
        return;
    if (IsConstantName(expression))
        return SetStatusText(expression + " is a CONST: it never changes, so it isn't added to the Watch list");
    if (!IsWatchPaneOpen())
        ShowWatchPane(true);
    for (const std::string& watch : g_WatchList) {
        if (common::EqualsIgnoringCase(watch, expression))
            return SetStatusText("Already in the Watch window: " + expression);
    }
    g_WatchList.push_back(expression);
    ui::kWatchList.AddRow({expression, "", ""});
    ui::kWatchExpression.SetText("");
    RefreshWatchValues();
}

void RefreshWatchValues()
{
    if (!IsWatchPaneOpen() || !ui::kWatchList.Exists())
        return;
    for (int row = 0; row < static_cast<int>(g_WatchList.size()) && row < ui::kWatchList.RowCount(); ++row) {
        std::string type;
        const std::string value = EvaluateWatch(g_WatchList[row], type);
        if (ui::kWatchList.Cell(row, kValueColumn) != value)
            ui::kWatchList.SetCell(row, kValueColumn, value);
        if (ui::kWatchList.Cell(row, kTypeColumn) != type)
            ui::kWatchList.SetCell(row, kTypeColumn, type);
    }
}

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
    size_t start = std::min<size_t>(position, text.size());
    size_t end = start;
    while (start > 0 && source::IsIdentifierChar(text[start - 1]))
        --start;
    while (end < text.size() && source::IsIdentifierChar(text[end]))
        ++end;
    if (start == end || common::IsDigit(text[start]))
        return;
    if (end < text.size() && (text[end] == '$' || text[end] == '%' || text[end] == '!'))
        ++end;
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
    if (tip.size() > kLongestTip) {
        tip.resize(kLongestTip);
        tip += " ...";
    }
    Sci(sci::SCI_CALLTIPSHOW, static_cast<intptr_t>(start), reinterpret_cast<intptr_t>(tip.c_str()));
}

std::optional<std::string> EvaluateHostHover(std::string_view expression)
{
    // Unlike a watch, a tip says nothing at all about what it may not work out.
    if (!ScreenWatchExpression(expression).empty())
        return std::nullopt;
    const HostResult result = EvaluateOnHost(expression);
    if (!result.ok || !result.consumed_all)
        return std::nullopt;
    return result.is_string ? "\"" + result.value + "\"" : result.value;
}

} // namespace host
