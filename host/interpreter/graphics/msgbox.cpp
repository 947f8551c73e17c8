// MSGBOX(message$, button1$ [, button2$ [, button3$ [, button4$]]]): a box in the middle of the display that waits
// until one of its buttons is touched, and gives that button's number.

#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/display/display.h"
#include "host/devices/models/display/pointer.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/graphics/arguments.h"
#include "host/interpreter/graphics/statements.h"
#include "host/interpreter/graphics/text.h"
#include "platform/clock.h"

#include <algorithm>
#include <array>
#include <vector>

namespace host {
namespace {

// Shows a modal message box and returns the number of the button touched. FnMsgbox reads the
// arguments, LayOut computes the rectangles from the character size, DrawBox paints them through
// the RBOX and TEXT statements, and WaitForButton tests touches against the same layout. Waiting
// for the touch to end, both before the box appears and after a button is hit, keeps one touch
// from counting twice. A run that stops during the wait leaves through a pending error.
constexpr size_t kMostButtons = 4;
constexpr int kPassMs = 5;
constexpr int64_t kHeldTouchLimitMs = 10000;
constexpr int kBoxRadius = 25;
constexpr int kButtonRadius = 4;

// The cell sizes of fonts 1 to 8, for a font slot that holds no glyphs.
constexpr std::array<int, 8> kNominalWidths = {8, 12, 16, 10, 24, 32, 6, 4};
// Paired by index with kNominalWidths, so the two tables must keep the same order.
constexpr std::array<int, 8> kNominalHeights = {12, 20, 24, 16, 32, 50, 8, 6};

// Corners of the box, and the buttons in it. They share one row and one width, so only their left
// edges are listed, in the order of the labels.
struct Layout {
    int64_t x1, y1, x2, y2;
    int64_t button_top, button_bottom, button_width;
    std::vector<int64_t> button_left;

    // The first button under the point, from 0; -1 for none.
    int ButtonAt(DisplayPoint point) const
    {
        // Edges count as part of the button on all sides.
        for (size_t i = 0; i < button_left.size(); ++i) {
            if (point.x >= button_left[i] && point.x <= button_left[i] + button_width && point.y >= button_top &&
                point.y <= button_bottom)
                return static_cast<int>(i);
        }
        return -1;
    }
};

// The text is later placed between double quotes in the arguments of TEXT, where a quote of its
// own would end the string early.
std::string WithoutQuotes(std::u16string_view text)
{
    return common::ReplaceAll(common::ToUtf8(text), "\"", "'");
}

size_t LongestLength(const std::vector<std::string>& texts)
{
    size_t longest = 0;
    // Counts UTF-16 units instead of UTF-8 bytes; an accented letter of two bytes would otherwise
    // widen the box by two cells.
    for (const std::string& text : texts)
        longest = std::max(longest, common::ToUtf16(text).size());
    return longest;
}

// Centres the box on the display. With 8 x 12 characters on 320 x 240, one line of 10 characters
// and the labels OK and Cancel, each button is (6 + 2) * 8 = 64 wide and both with their gap take
// 144. The box is 144 + 32 = 176 wide, from x 72 to 248 and y 81 to 159; the buttons start at 88
// and 168 and reach from y 123 to 147.
Layout LayOut(const std::vector<std::string>& lines, const std::vector<std::string>& labels, int64_t cw, int64_t ch)
{
    const int64_t dw = g_DisplayState.Width, dh = g_DisplayState.Height;
    const auto n = static_cast<int64_t>(labels.size());
    const int64_t text_width = static_cast<int64_t>(LongestLength(lines)) * cw;
    const int64_t bw = (static_cast<int64_t>(LongestLength(labels)) + 2) * cw;
    const int64_t all_buttons = n * bw + (n - 1) * 2 * cw;
    const int64_t w = std::max(text_width, all_buttons) + 4 * cw;
    // Half the height: the text lines plus five more for the margins and the button row, and a
    // quarter line extra.
    const int64_t half = (static_cast<int64_t>(lines.size()) + 5) * ch / 2 + ch / 4;
    Layout layout{dw / 2 - w / 2, dh / 2 - half, dw / 2 + w / 2, dh / 2 + half, 0, 0, bw, {}};
    layout.button_top = layout.y2 - 3 * ch;
    layout.button_bottom = layout.y2 - ch;
    for (int64_t i = 0; i < n; ++i)
        layout.button_left.push_back(dw / 2 - all_buttons / 2 + i * (bw + 2 * cw));
    return layout;
}

std::string Number(int64_t value)
{
    return std::to_string(value);
}

// Draws through the statement itself, as a program would.
void Draw(void (*statement)(), const std::string& arguments)
{
    // While the guard lives the scanner reads this text, so the statement parses its arguments
    // from here and not from the program line.
    const ScannerGuard guard(common::ToUtf16(arguments));
    statement();
}

void DrawRoundedBox(int64_t x, int64_t y, int64_t w, int64_t h, int radius, int64_t outline, int64_t fill)
{
    Draw(StmtRbox, Number(x) + ", " + Number(y) + ", " + Number(w) + ", " + Number(h) + ", " + Number(radius) + ", " +
                       Number(outline) + ", " + Number(fill));
}

void DrawText(int64_t x, int64_t y, const std::string& text, int64_t fg, int64_t bg, std::string_view alignment)
{
    // Two arguments between the alignment and the colours stay empty, which puts the colours in
    // their places.
    Draw(StmtText, Number(x) + ", " + Number(y) + ", \"" + text + "\", \"" + std::string(alignment) + "\", , , " +
                       Number(fg) + ", " + Number(bg));
}

void DrawBox(const Layout& layout, const std::vector<std::string>& lines, const std::vector<std::string>& labels,
             int64_t ch, int64_t fg, int64_t bg)
{
    const int64_t dw = g_DisplayState.Width;
    DrawRoundedBox(layout.x1, layout.y1, layout.x2 - layout.x1, layout.y2 - layout.y1, kBoxRadius, fg, bg);
    for (size_t i = 0; i < lines.size(); ++i)
        DrawText(dw / 2, layout.y1 + ch + static_cast<int64_t>(i) * ch, lines[i], fg, bg, "CT");
    for (size_t i = 0; i < labels.size(); ++i) {
        const int64_t left = layout.button_left[i];
        // Outline and fill are both the foreground colour, and the label is drawn with the two
        // colours swapped to stand out on it.
        DrawRoundedBox(left, layout.button_top, layout.button_width, layout.button_bottom - layout.button_top,
                       kButtonRadius, fg, fg);
        // A button is two characters high, so one character below its top is its middle.
        DrawText(left + layout.button_width / 2, layout.button_top + ch, labels[i], bg, fg, "CM");
    }
    g_DisplayState.RefreshNeeded = true;
}

bool RunGoesOn()
{
    return !g_QuitFromNestedLoop && IsProgramRunning() && !ErrorPending();
}

// A touch that was there before the box must end first, or it would press a button at once.
void WaitWhileTouched(int64_t limit_ms)
{
    const int64_t until = platform::ElapsedMilliseconds() + limit_ms;
    while (g_PointerState.touched && platform::ElapsedMilliseconds() < until && RunGoesOn())
        WaitInsideStatement(kPassMs);
}

// The button touched, from 0; -1 when the run stopped first, with the error pending.
int WaitForButton(const Layout& layout)
{
    // Touches outside the buttons are ignored and the wait goes on.
    while (true) {
        if (!WaitInsideStatement(kPassMs) || !RunGoesOn()) {
            // An error that is already pending keeps its own message; otherwise one is set, so
            // that the caller never returns without either a value or an error.
            if (!ErrorPending())
                SetInterpreterError("Stopped");
            return -1;
        }
        if (g_PointerState.touched) {
            if (const int button = layout.ButtonAt(g_PointerState.touch); button >= 0)
                return button;
        }
    }
}

void CharacterSize(int64_t& cw, int64_t& ch)
{
    const HostFont font(g_ScreenFont);
    const int64_t scale = g_ScreenFontScale;
    if (font.CellWidth() >= 1) {
        cw = font.CellWidth() * scale;
        ch = font.CellHeight() * scale;
        return;
    }
    // Font numbers start at 1 and the tables at 0: font 3 uses slot 2, 16 x 24. The clamp keeps
    // other numbers inside the tables.
    const size_t slot = std::clamp(g_ScreenFont, 1, 8) - 1;
    cw = kNominalWidths[slot] * scale;
    ch = kNominalHeights[slot] * scale;
}

} // namespace

void FnMsgbox(InterpValue& result)
{
    // Read once, before the arguments are evaluated and the wait begins, so the box is erased in
    // the background it was drawn with.
    const int64_t fg = g_DisplayState.ForegroundColour, bg = g_DisplayState.BackgroundColour;
    if (!Require(g_BoardOptions.gui_controls != 0, "No memory allocated for GUI controls") || !ExpectText("("))
        return;
    const std::u16string message = EvalString();
    std::vector<std::string> labels;
    while (AcceptText(",")) {
        // Checked before the next label is evaluated, so a fifth button stops the function at its
        // comma.
        if (!Require(labels.size() < kMostButtons, "Syntax"))
            return;
        labels.push_back(WithoutQuotes(EvalString()));
    }
    if (!ExpectText(")") || !Require(!labels.empty(), "Argument count") ||
        !Require(g_DisplayState.Width > 0 && PictureOf(g_DisplayState.DrawTarget).Exists(), kDisplayNotConfigured))
        return;

    int64_t cw = 0, ch = 0;
    CharacterSize(cw, ch);
    // A tilde starts a new line: "Save?~Yes or no" gives two.
    std::vector<std::string> lines = common::Split(WithoutQuotes(message), '~');
    const Layout layout = LayOut(lines, labels, cw, ch);

    const ScannerGuard statement;
    // After ten seconds the box appears even if the touch is still held.
    WaitWhileTouched(kHeldTouchLimitMs);
    DrawBox(layout, lines, labels, ch, fg, bg);
    const int button = WaitForButton(layout);
    // The box stays on the display and no result is set; the pending error ends the statement.
    if (button < 0)
        return;
    // Practically no time limit, yet halved so that adding the current time cannot overflow. The
    // box disappears only when the touch ends.
    WaitWhileTouched(INT64_MAX / 2);
    // Paints over the box in the background colour; whatever was beneath it is not brought back.
    DrawRoundedBox(layout.x1, layout.y1, layout.x2 - layout.x1, layout.y2 - layout.y1, kBoxRadius, bg, bg);
    g_DisplayState.RefreshNeeded = true;
    // Buttons count from 0 inside and from 1 for the program.
    SetValueFloat(result, button + 1);
}

} // namespace host
