#include "host/shell/console/terminal.h"

#include "common/text/ascii.h"
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/bridge/frontend.h"
#include "host/bridge/link/monitor.h"
#include "host/shell/console/console_rows.h"
#include "host/shell/main_window.h"
#include "platform/clock.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>
#include <utility>

namespace host {
namespace {

using common::kDelete;
using common::kEscape;
constexpr size_t kTabWidth = 8;

// A stream of noise must not be swallowed for ever as one sequence's parameters.
constexpr size_t kLongestSequence = 64;

enum class EscapeState { None, AfterEscape, InSequence };

// The colours of the SGR codes 30-37 and 90-97 (less 30 or 90), as a terminal of the board's time shows them; the
// background codes are these plus 10.
constexpr uint32_t kAnsiColours[] = {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5};
constexpr uint32_t kBrightAnsiColours[] = {0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00,
                                           0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The characters of a row and the pen that wrote each.
struct TerminalRow {
    std::u16string text;
    std::vector<CellPen> pens;

    void Put(size_t column, char16_t character, CellPen pen)
    {
        if (text.size() <= column) {
            text.resize(column + 1, u' ');
            pens.resize(column + 1);
        }
        text[column] = character;
        pens[column] = pen;
    }

    void Append(char16_t character, CellPen pen) { Put(text.size(), character, pen); }

    void CutAt(size_t column)
    {
        text.resize(std::min(text.size(), column));
        pens.resize(text.size());
    }

    void Clear() { CutAt(0); }
};

// Once the board places its cursor (FRAME, EDIT, FM), the rows from the one where that began are its screen, as on a
// terminal of kTerminalRows rows: characters land where the cursor stands, and a line feed below the screen's last
// row moves the screen down by one.
struct Screen {
    int top = 0; // the Console's row that is the screen's first
    int row = 0; // the cursor, on the screen
    size_t column = 0;
    std::vector<TerminalRow> rows;
    std::set<int> changed;
    int64_t clear_count = 0; // of the Console when the screen began
};

struct Terminal {
    TerminalRow line;
    UnfinishedRow row;
    bool after_carriage_return = false;
    EscapeState escape = EscapeState::None;
    std::u16string parameters;
    bool is_flush_due = false;
    int64_t flushed_at = 0;
    CellPen pen;
    int64_t pen_clear_count = 0; // a cleared Console starts again in its own colours
    std::optional<Screen> screen;
};

Terminal g_terminal;

std::vector<int> SequenceNumbers(std::u16string_view parameters)
{
    std::vector<int> numbers;
    for (const std::string& part : common::Split(common::ToUtf8(parameters), ';')) {
        int number = 0;
        std::from_chars(part.data(), part.data() + part.size(), number);
        numbers.push_back(number);
    }
    return numbers;
}

int NumberAt(const std::vector<int>& numbers, size_t index, int absent)
{
    return index < numbers.size() && numbers[index] != 0 ? numbers[index] : absent;
}

// ESC [ ... m
void ChangePen(const std::vector<int>& codes)
{
    CellPen& pen = g_terminal.pen;
    for (const int code : codes.empty() ? std::vector<int>{0} : codes) {
        if (code == 0)
            pen = {};
        else if (code >= 30 && code <= 37)
            pen.text = ui::Colour::FromRgb(kAnsiColours[code - 30]);
        else if (code >= 90 && code <= 97)
            pen.text = ui::Colour::FromRgb(kBrightAnsiColours[code - 90]);
        else if (code >= 40 && code <= 47)
            pen.background = ui::Colour::FromRgb(kAnsiColours[code - 40]);
        else if (code >= 100 && code <= 107)
            pen.background = ui::Colour::FromRgb(kBrightAnsiColours[code - 100]);
        else if (code == 39)
            pen.text = ui::kTransparent;
        else if (code == 49)
            pen.background = ui::kTransparent;
    }
}

// ---- The screen

// The screen goes with the rows that it stood on.
Screen* CurrentScreen()
{
    std::optional<Screen>& screen = g_terminal.screen;
    if (screen && screen->clear_count != ConsoleClearCount())
        screen.reset();
    return screen ? &*screen : nullptr;
}

// The screen begins on the row of the line being written, which becomes its first.
Screen& EnterScreen()
{
    if (Screen* screen = CurrentScreen())
        return *screen;
    Terminal& terminal = g_terminal;
    Screen screen;
    screen.top = terminal.row.IsShown() ? GetConsoleRowCount() - 1 : GetConsoleRowCount();
    screen.column = terminal.line.text.size();
    screen.rows.push_back(std::exchange(terminal.line, {}));
    screen.changed.insert(0);
    screen.clear_count = ConsoleClearCount();
    terminal.row.Forget();
    terminal.after_carriage_return = false;
    return terminal.screen.emplace(std::move(screen));
}

TerminalRow& CursorRow(Screen& screen)
{
    if (static_cast<int>(screen.rows.size()) <= screen.row)
        screen.rows.resize(screen.row + 1);
    screen.changed.insert(screen.row);
    return screen.rows[screen.row];
}

void MoveTo(Screen& screen, int row, int column)
{
    screen.row = std::clamp(row, 0, kTerminalRows - 1);
    screen.column = static_cast<size_t>(std::clamp(column, 0, static_cast<int>(kConsoleRowLength) - 1));
    CursorRow(screen);
}

void PlaceScreenRow(Screen& screen, int row);

void LineFeed(Screen& screen)
{
    if (screen.row == kTerminalRows - 1) {
        // The first row leaves the screen as it stands.
        if (screen.changed.contains(0) && !screen.rows.empty())
            PlaceScreenRow(screen, 0);
        if (!screen.rows.empty())
            screen.rows.erase(screen.rows.begin());
        ++screen.top;
        std::set<int> changed;
        for (const int row : screen.changed)
            if (row > 0)
                changed.insert(row - 1);
        screen.changed = std::move(changed);
    } else {
        ++screen.row;
    }
    CursorRow(screen);
}

void PutOnScreen(Screen& screen, char16_t character)
{
    switch (character) {
    case u'\a': break;
    case u'\b':
    case kDelete:
        if (screen.column > 0)
            --screen.column;
        break;
    case u'\n': LineFeed(screen); break;
    case u'\r': screen.column = 0; break;
    case u'\t': screen.column = std::min((screen.column / kTabWidth + 1) * kTabWidth, kConsoleRowLength - 1); break;
    default:
        if (character < u' ')
            break;
        CursorRow(screen).Put(screen.column, character, g_terminal.pen);
        screen.column = std::min(screen.column + 1, kConsoleRowLength - 1);
    }
}

// ESC [ row ; column H, and the moves by steps.
void MoveScreenCursor(char16_t final, const std::vector<int>& numbers)
{
    if (final != u'H' && final != u'f' && final != u'A' && final != u'B' && final != u'C' && final != u'D')
        return;
    Screen& screen = EnterScreen();
    const int row = screen.row, column = static_cast<int>(screen.column), steps = NumberAt(numbers, 0, 1);
    switch (final) {
    case u'A': MoveTo(screen, row - steps, column); break;
    case u'B': MoveTo(screen, row + steps, column); break;
    case u'C': MoveTo(screen, row, column + steps); break;
    case u'D': MoveTo(screen, row, column - steps); break;
    default: MoveTo(screen, NumberAt(numbers, 0, 1) - 1, NumberAt(numbers, 1, 1) - 1);
    }
}

// Rows beyond the Console's last are added; where the oldest rows go to make room, the screen moves up with its own.
void PlaceScreenRow(Screen& screen, int row)
{
    while (screen.top + row >= GetConsoleRowCount()) {
        const int before = GetConsoleRowCount();
        ConsolePrint({});
        if (GetConsoleRowCount() == before && screen.top > 0)
            --screen.top;
    }
    const TerminalRow& shown = screen.rows[row];
    PlaceConsoleRow(screen.top + row, common::ToUtf8(shown.text), RunsOf(shown.pens));
}

void ShowScreen(Screen& screen)
{
    for (const int row : screen.changed) {
        if (row < static_cast<int>(screen.rows.size()))
            PlaceScreenRow(screen, row);
    }
    screen.changed.clear();
    KeepConsoleScreenInView(screen.top, screen.top + screen.row);
}

// ---- The line, while the board has not placed its cursor

void ShowLine(bool finished)
{
    TerminalRow& line = g_terminal.line;
    const std::string text = common::ToUtf8(line.text);
    if (finished)
        g_terminal.row.Finish(text);
    else
        g_terminal.row.Show(text);
    if (std::ranges::any_of(line.pens, [](const CellPen& pen) { return pen != CellPen{}; }))
        PlaceConsoleRow(GetConsoleRowCount() - 1, text, RunsOf(line.pens));
}

// Clearing the screen, placing the cursor and choosing colours are what a list of rows can show.
void ContinueSequence(char16_t character)
{
    if ((character < u'@' || character > u'~') && g_terminal.parameters.size() < kLongestSequence) {
        g_terminal.parameters += character;
        return;
    }
    g_terminal.escape = EscapeState::None;
    const std::u16string& parameters = g_terminal.parameters;
    if (character == u'J' && parameters == u"2") {
        ClearConsole();
        g_terminal.pen_clear_count = ConsoleClearCount(); // the board's own clearing keeps its colours
        g_terminal.line.Clear();
        g_terminal.screen.reset();
        return;
    }
    if (!parameters.empty() && parameters[0] == u'?')
        return; // the cursor's look
    const std::vector<int> numbers = SequenceNumbers(parameters);
    if (character == u'm') {
        ChangePen(numbers);
    } else if (character == u'K' && NumberAt(numbers, 0, 0) == 0) {
        if (Screen* screen = CurrentScreen())
            CursorRow(*screen).CutAt(screen->column);
        else
            g_terminal.line.Clear();
    } else {
        MoveScreenCursor(character, numbers);
    }
}

void AddToLine(char16_t character)
{
    TerminalRow& line = g_terminal.line;
    // A carriage return without a line feed rewrites the line.
    if (std::exchange(g_terminal.after_carriage_return, false))
        line.Clear();
    if (character == u'\t') {
        for (size_t blanks = kTabWidth - line.text.size() % kTabWidth; blanks > 0; --blanks)
            line.Append(u' ', g_terminal.pen);
    } else if (character >= u' ') {
        line.Append(character, g_terminal.pen);
    }
    if (line.text.size() >= kConsoleRowLength)
        FlushConsoleStatusLine();
}

void ConsumePlain(char16_t character)
{
    if (Screen* screen = CurrentScreen(); screen && character != kEscape)
        return PutOnScreen(*screen, character);
    switch (character) {
    case u'\a': break;
    case u'\b':
    case kDelete:
        if (!g_terminal.line.text.empty())
            g_terminal.line.CutAt(g_terminal.line.text.size() - 1);
        break;
    case u'\n':
        FlushConsoleStatusLine();
        g_terminal.after_carriage_return = false;
        break;
    case u'\r': g_terminal.after_carriage_return = true; break;
    case kEscape: g_terminal.escape = EscapeState::AfterEscape; break;
    default: AddToLine(character);
    }
}

bool HasFlushIntervalPassed()
{
    return platform::ElapsedMilliseconds() - g_terminal.flushed_at >= kUnfinishedLineIntervalMs;
}

// A board's console carries bytes, one a character, and the board's own fonts and text screens show those from 128
// on as code page 437: FRAME draws its boxes with them.
char16_t BoardCharacter(char16_t byte)
{
    return byte >= 0x80 && byte <= 0xFF ? common::Cp437Character(static_cast<uint8_t>(byte)) : byte;
}

} // namespace

void ConsumeTerminalText(std::string_view text)
{
    if (g_terminal.pen_clear_count != ConsoleClearCount()) {
        g_terminal.pen = {};
        g_terminal.pen_clear_count = ConsoleClearCount();
    }
    for (const char16_t byte : common::ToUtf16(text)) {
        const char16_t character = BoardCharacter(byte);
        switch (g_terminal.escape) {
        case EscapeState::None: ConsumePlain(character); break;
        case EscapeState::InSequence: ContinueSequence(character); break;
        case EscapeState::AfterEscape:
            g_terminal.escape = character == u'[' ? EscapeState::InSequence : EscapeState::None;
            g_terminal.parameters.clear();
            break;
        }
    }
    FlushTerminalLine(false);
}

void FlushTerminalLine(bool now)
{
    if (Screen* screen = CurrentScreen()) {
        ShowScreen(*screen);
        return;
    }
    g_terminal.is_flush_due = !now && g_terminal.row.IsShown() && !HasFlushIntervalPassed();
    if (g_terminal.is_flush_due)
        return;
    g_terminal.flushed_at = platform::ElapsedMilliseconds();
    if (g_terminal.row.IsShown() || !g_terminal.line.text.empty())
        ShowLine(false);
}

void ShowOverdueTerminalLine()
{
    if (g_terminal.is_flush_due && HasFlushIntervalPassed())
        FlushTerminalLine(true);
}

void FlushConsoleStatusLine()
{
    if (Screen* screen = CurrentScreen()) {
        ShowScreen(*screen);
        return;
    }
    const std::string line = common::ToUtf8(g_terminal.line.text);
    ShowLine(true);
    g_terminal.line.Clear();
    if (const BoardLink* link = MonitoredLink(); link && link->ShowsLinesOnStatusBar())
        SetLastOutputText("Real Zedu: " + line);
}

bool HasUnfinishedTerminalLine()
{
    return CurrentScreen() || !g_terminal.line.text.empty();
}

} // namespace host
