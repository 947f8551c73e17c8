#include "host/interpreter/core/run/live_edit.h"

#include "common/text/split.h"
#include "host/interpreter/core/program/data_items.h"
#include "host/interpreter/core/program/preparation.h"
#include "host/interpreter/core/run/interrupts.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/frontend.h"

#include <span>

namespace host {
namespace {

// The edit, seen as one changed region between the lines that both texts start and end with.
class LineMap {
public:
    LineMap(std::string_view old_text, std::string_view new_text)
    {
        const std::vector<std::string> before = common::Split(old_text, '\n');
        const std::vector<std::string> after = common::Split(new_text, '\n');
        old_count_ = static_cast<int>(before.size());
        new_count_ = static_cast<int>(after.size());
        const int shorter = std::min(old_count_, new_count_);
        while (head_ < shorter && before[head_] == after[head_])
            ++head_;
        while (head_ + tail_ < shorter && before[old_count_ - 1 - tail_] == after[new_count_ - 1 - tail_])
            ++tail_;
    }

    bool IsUntouched(int line) const { return line <= head_ || line > old_count_ - tail_; }

    int NewLine(int line) const
    {
        return line > old_count_ - tail_ ? line + new_count_ - old_count_ : std::min(line, new_count_);
    }

private:
    int old_count_;
    int new_count_;
    int head_ = 0;
    int tail_ = 0;
};

// A record's index, in terms that survive a new preparation.
class Anchor {
public:
    explicit Anchor(int index)
        : index_(index), is_past_end_(index > g_LineCount), line_(ProgramLineAt(index).source_line)
    {
        while (line_ > 0 && !g_ProgramLines[index - offset_].starts_line)
            ++offset_;
    }

    int Resolve(const LineMap& edit) const
    {
        if (is_past_end_)
            return g_LineCount + 1;
        if (line_ <= 0)
            return index_; // no position, or one in the library, whose records come first and do not move
        return FindLineTableEntry(edit.NewLine(line_), edit.IsUntouched(line_) ? offset_ : 0);
    }

private:
    int index_;
    bool is_past_end_;
    int line_;
    int offset_ = 0;
};

// Every place that holds an index into the line table.
std::vector<int*> SavedPositions()
{
    std::vector<int*> positions{&g_CurrentLineIndex, &g_Flow.pending_rest.index};
    for (int level = 1; level <= g_ScopeLevel; ++level)
        positions.push_back(&g_ScopeTable[level].return_line);
    for (GosubReturn& gosub : g_Flow.gosub_stack)
        positions.push_back(&gosub.line);
    for (ForRecord& loop : g_Flow.for_stack)
        positions.push_back(&loop.body_line);
    if (g_Interrupted) {
        positions.push_back(&g_Interrupted->pending_rest.index);
        if (g_Interrupted->label_return_index)
            positions.push_back(&*g_Interrupted->label_return_index);
    }
    return positions;
}

// READ's place: after so many items of the DATA statement that it last read from.
class DataAnchor {
public:
    DataAnchor()
    {
        if (g_DataPointer == 0)
            return;
        const int statement = g_DataItems[g_DataPointer - 1].line_index;
        statement_.emplace(statement);
        items_read_ = g_DataPointer - FindDataItem(statement);
    }

    size_t Resolve(const LineMap& edit) const
    {
        if (!statement_)
            return 0;
        const int statement = statement_->Resolve(edit);
        return std::min(FindDataItem(statement) + items_read_, FindDataItem(statement + 1));
    }

private:
    std::optional<Anchor> statement_;
    size_t items_read_ = 0;
};

bool PrepareAndPrescan(std::string_view text)
{
    PrepareProgramText(text);
    return PrescanProgram();
}

} // namespace

bool PrepareRun()
{
    std::string text = GetEditorText();
    if (text == g_PreparedText)
        return true;
    if (IsStatementExecuting()) {
        SetStatusText("Code changes are picked up when the program next stops outside the FUNCTION");
        return true;
    }

    std::vector<std::pair<int*, Anchor>> positions;
    for (int* position : SavedPositions())
        positions.emplace_back(position, Anchor(*position));
    // The rest of a single-line IF goes on in the record before the return position, so it is that one which must be
    // kept.
    std::vector<std::pair<int*, Anchor>> callers;
    for (ScopeRecord& scope : std::span(g_ScopeTable).subspan(1, g_ScopeLevel)) {
        if (!scope.rest_of_line.empty())
            callers.emplace_back(&scope.return_line, Anchor(scope.return_line - 1));
    }
    const DataAnchor data;

    if (!PrepareAndPrescan(text)) {
        PrepareAndPrescan(g_PreparedText);
        SetStatusText("Fix the error, then press Run or Step again");
        return false;
    }

    const LineMap edit(g_PreparedText, text);
    for (const auto& [position, anchor] : positions)
        *position = anchor.Resolve(edit);
    for (const auto& [position, anchor] : callers)
        *position = anchor.Resolve(edit) + 1;
    CollectDataItems();
    g_DataPointer = data.Resolve(edit);
    g_PreparedText = std::move(text);
    return true;
}

} // namespace host
