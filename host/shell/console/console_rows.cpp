/*
 * Writes the Console's rows, including the line a program has not finished yet. Finished lines
 * arrive through WriteConsoleLine, and unfinished text is polled from g_ConsolePendingText by
 * UpdateConsolePendingLine. Both write over existing rows while g_cursor is set and add rows at
 * the end otherwise. A count of changes tells an UnfinishedRow whether its row is still the last
 * and may be rewritten. Rows must therefore be added through ConsolePrint and cleared through
 * ClearConsole, or that count goes wrong.
 */
#include "host/shell/console/console_rows.h"

#include "common/text/encoding.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/frontend.h"
#include "host/shell/main_window.h"
#include "host/toolkit/main_gadgets.h"
#include "platform/clock.h"

#include <algorithm>
#include <optional>

namespace host {
namespace {

using ui::kConsoleOutput;

// Counts the rows added and the clearings, which is how an UnfinishedRow knows that it is still the last.
int64_t g_change_count = 0;
// Counts clearings alone, since rows added at the end leave the numbers of earlier rows as they
// were.
int64_t g_clear_count = 0;

// The screen's first row, which the view keeps in sight, or -1 to follow the newest one.
int g_kept_row = -1;

// Set by PRINT @.
struct Cursor {
    // old_text is the row as it stood when the cursor reached it. Each rewrite starts from that
    // and not from what is shown: over "ABCDEF", "12" gives "12CDEF", and a later "1" gives
    // "1BCDEF".
    int row;
    std::string old_text;
};

// What the Console shows of g_ConsolePendingText.
struct PendingLine {
    // length_in_full_rows counts the UTF-16 units already cut off into finished rows, so it is a
    // multiple of kConsoleRowLength.
    std::u16string shown;
    size_t length_in_full_rows = 0;
    UnfinishedRow rest;
};

std::optional<Cursor> g_cursor;
PendingLine g_pending;
int64_t g_pending_shown_at = 0;

// Where the prompt of a waiting INPUT stands: on a row that PRINT @ chose, or on the last one.
std::optional<Cursor> g_prompt_cursor;
UnfinishedRow g_prompt_row;

void ReportLastOutput(std::string_view text)
{
    // However long the line, at most 4 * 256 = 1024 bytes of it are reported.
    SetLastOutputText("Last output: " + std::string(text.substr(0, 4 * kConsoleRowLength)));
}

void MoveCursorTo(int row)
{
    // Past the last row there is no cursor, and output goes back to adding rows.
    g_cursor.reset();
    if (row < kConsoleOutput.RowCount())
        g_cursor = {row, kConsoleOutput.Row(row)};
}

// The row keeps whatever lies beyond the new text.
void WriteAt(const Cursor& cursor, std::string_view text)
{
    std::u16string row = common::ToUtf16(cursor.old_text);
    const std::u16string start = common::ToUtf16(text);
    // Counting in UTF-16 replaces characters rather than UTF-8 bytes. The length replaced stops at
    // the row's end, so a longer text extends the row.
    kConsoleOutput.SetRow(cursor.row, common::ToUtf8(row.replace(0, start.size(), start)));
    ReportLastOutput(text);
}

void ShowPendingTextAsRows(std::u16string_view text)
{
    // A row is cut off only when more text follows it, so text no longer than the part already cut
    // must be a new or shortened line. It starts on a row of its own.
    if (text.size() <= g_pending.length_in_full_rows) {
        g_pending.length_in_full_rows = 0;
        g_pending.rest.Forget();
    }
    // With 600 characters, two rows of 256 are finished and 88 remain in the unfinished row. At
    // 610, the first 512 are skipped and the last 98 replace those 88. Exactly 256 characters are
    // not cut yet.
    for (text.remove_prefix(g_pending.length_in_full_rows); text.size() > kConsoleRowLength;
         text.remove_prefix(kConsoleRowLength)) {
        g_pending.rest.Finish(common::ToUtf8(text.substr(0, kConsoleRowLength)));
        g_pending.length_in_full_rows += kConsoleRowLength;
    }
    if (!text.empty())
        g_pending.rest.Show(common::ToUtf8(text));
}

void ShowPendingText()
{
    g_pending.shown = g_ConsolePendingText;
    if (g_cursor)
        WriteAt(*g_cursor, common::ToUtf8(g_pending.shown));
    else
        ShowPendingTextAsRows(g_pending.shown);
}

// What is left of a line whose start already fills rows of its own.
std::string WithoutFullRows(std::string_view line)
{
    if (g_pending.length_in_full_rows == 0)
        return std::string(line);
    // With 512 characters already in full rows, a finished line of 610 leaves its last 98. A line
    // shorter than 512 cannot be the one that was cut, so it is kept whole.
    const std::u16string text = common::ToUtf16(line);
    return common::ToUtf8(text.size() < g_pending.length_in_full_rows ? text
                                                                      : text.substr(g_pending.length_in_full_rows));
}

} // namespace

bool UnfinishedRow::IsShown() const
{
    // Forget's -1 never matches, because the count starts at 0 and only rises.
    return change_count_ == g_change_count;
}

void UnfinishedRow::Show(std::string_view text)
{
    if (IsShown()) {
        kConsoleOutput.SetRow(kConsoleOutput.RowCount() - 1, text);
        ReportLastOutput(text);
    } else {
        ConsolePrint(text);
        // This has to follow ConsolePrint, which raises the count that is copied here.
        TakeLastRow();
    }
}

void UnfinishedRow::TakeLastRow()
{
    change_count_ = g_change_count;
}

void UnfinishedRow::Finish(std::string_view text)
{
    Show(text);
    Forget();
}

void ConsolePrint(std::string_view text)
{
    ++g_change_count;
    kConsoleOutput.Append(text);
    ReportLastOutput(text);
    // With the first row kept in view, the 25th row makes the view follow the newest one again.
    if (g_kept_row >= 0 && kConsoleOutput.RowCount() > g_kept_row + kTerminalRows)
        KeepConsoleScreenInView(-1, -1);
}

void WriteConsoleLine(std::string_view text)
{
    if (g_cursor) {
        WriteAt(*g_cursor, text);
        // When the row written was the last, this leaves no cursor and the next line is added
        // below.
        MoveCursorTo(g_cursor->row + 1);
    } else {
        g_pending.rest.Finish(WithoutFullRows(text));
    }
    g_pending = {};
}

void UpdateConsolePendingLine()
{
    if (g_ConsolePendingText == g_pending.shown)
        return;
    const int64_t now = platform::ElapsedMilliseconds();
    // An emptied line skips the 50 ms wait. Under a cursor it brings the old row back; otherwise
    // the row stays as it is and later text starts a new one.
    if (!g_ConsolePendingText.empty() && now - g_pending_shown_at < kUnfinishedLineIntervalMs)
        return;
    g_pending_shown_at = now;
    ShowPendingText();
}

void SetConsoleCursorRow(int row)
{
    row = std::clamp(row, 0, kConsoleRowLimit - 1);
    while (kConsoleOutput.RowCount() <= row)
        ConsolePrint({});
    MoveCursorTo(row);
}

void SetConsoleRow(int row, std::string_view text, const std::vector<ConsoleCellColours>& colours)
{
    std::vector<CellPen> pens;
    pens.reserve(colours.size());
    for (const ConsoleCellColours& cell : colours)
        pens.push_back({ui::Colour::FromRgb(cell.text), ui::Colour::FromRgb(cell.background)});
    PlaceConsoleRow(row, text, RunsOf(pens));
    // A frame's screen starts at the Console's first row.
    if (g_kept_row < 0)
        KeepConsoleScreenInView(0, 0);
}

void PlaceConsoleRow(int row, std::string_view text, std::vector<ui::TextRun> runs)
{
    row = std::clamp(row, 0, kConsoleRowLimit - 1);
    while (kConsoleOutput.RowCount() <= row)
        ConsolePrint({});
    kConsoleOutput.SetRow(row, text, std::move(runs));
}

std::vector<ui::TextRun> RunsOf(std::span<const CellPen> pens)
{
    std::vector<ui::TextRun> runs;
    // Pens A, A, default, B give the runs (0, 2, A) and (3, 1, B). Characters in the default pen
    // get no run and so keep the Console's own colours.
    for (size_t start = 0; start < pens.size();) {
        size_t end = start + 1;
        while (end < pens.size() && pens[end] == pens[start])
            ++end;
        if (pens[start] != CellPen{})
            runs.push_back({int(start), int(end - start), pens[start].text, pens[start].background});
        start = end;
    }
    return runs;
}

void KeepConsoleScreenInView(int top, int cursor)
{
    g_kept_row = top;
    kConsoleOutput.KeepInView(top, cursor);
}

int64_t ConsoleClearCount()
{
    return g_clear_count;
}

std::string GetConsoleCursorRowText()
{
    return g_cursor ? g_cursor->old_text : std::string();
}

void ResetConsoleLineState()
{
    g_cursor.reset();
    g_pending = {};
}

int GetConsoleRowCount()
{
    return kConsoleOutput.RowCount();
}

void ClearConsole()
{
    // Raising the count makes every UnfinishedRow, the INPUT prompt's included, let go of a row
    // that no longer exists.
    ++g_change_count;
    ++g_clear_count;
    g_kept_row = -1;
    kConsoleOutput.Clear();
    g_ConsolePendingText.clear();
    ResetConsoleLineState();
    SetLastOutputText({});
}

void ShowInputRow(std::string_view prompt)
{
    // The cursor is saved first, because WriteConsoleLine moves it to the next row.
    g_prompt_cursor = g_cursor;
    WriteConsoleLine(prompt);
    g_prompt_row.TakeLastRow();
}

void CompleteInputRow(std::string_view row)
{
    // A prompt placed by a cursor is overwritten where it stands. Otherwise the last row is
    // rewritten if it is still the prompt's, and if rows have followed or the Console was cleared,
    // a new one is added.
    if (g_prompt_cursor && g_prompt_cursor->row < kConsoleOutput.RowCount())
        WriteAt(*g_prompt_cursor, row);
    else
        g_prompt_row.Finish(row);
}

std::string GetConsoleText()
{
    // The interval may have held back the newest characters, so they are shown before the text is
    // read.
    if (g_ConsolePendingText != g_pending.shown)
        ShowPendingText();
    return kConsoleOutput.Text();
}

} // namespace host
