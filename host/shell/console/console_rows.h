// The Console's text. What the host interpreter calls is declared in its frontend.h.
#pragma once

#include "host/toolkit/gadgets.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

inline constexpr int kConsoleRowLimit = 2000;

// An unfinished line is cut into rows of this many characters, and shown at most this often.
inline constexpr size_t kConsoleRowLength = 256;
inline constexpr int64_t kUnfinishedLineIntervalMs = 50;

// The row that shows a line which is still being written. Once another row has followed it, it is left as it is.
class UnfinishedRow {
public:
    bool IsShown() const;
    void Show(std::string_view text);
    void Finish(std::string_view text);
    void TakeLastRow();
    void Forget() { change_count_ = -1; }

private:
    int64_t change_count_ = -1;
};

// The row of an INPUT: first its prompt, then the prompt with the answer.
void ShowInputRow(std::string_view prompt);
void CompleteInputRow(std::string_view row);

// Every row and the unfinished line, with LF between them.
std::string GetConsoleText();

// The colours that one character is shown in; kTransparent is the Console's own.
struct CellPen {
    ui::Colour text = ui::kTransparent;
    ui::Colour background = ui::kTransparent;

    bool operator==(const CellPen&) const = default;
};

// The runs of a row whose characters have these pens, one each.
std::vector<ui::TextRun> RunsOf(std::span<const CellPen> pens);

// A row that the program placed, after empty rows up to it where the Console has fewer.
void PlaceConsoleRow(int row, std::string_view text, std::vector<ui::TextRun> runs);

// Output that places its rows (a frame, a terminal's cursor) draws a screen: the view keeps the screen's rows from
// `top` to `cursor` in sight instead of following the newest one, until the Console is cleared or rows are added
// beyond a screen's height below `top`. kTerminalRows is that height, as a board's terminal has it. -1 follows again.
inline constexpr int kTerminalRows = 24;
void KeepConsoleScreenInView(int top, int cursor);

// Counts the clearings, so that what remembers rows by their number knows when they are gone.
int64_t ConsoleClearCount();

} // namespace host
