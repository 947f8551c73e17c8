// FRAME PRINT, FRAME INPUT and FRAME(INKEY), and the blinking cursor that shows where typing goes.

#include "host/devices/models/display/display.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/formatting.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/variables/sim_var.h"
#include "host/interpreter/core/variables/variables.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/graphics/frames/frame_state.h"
#include "platform/clock.h"

namespace host {
namespace {

constexpr int64_t kLargestColour = 0xFFFFFF;
// The cursor is on for this long and then off for as long, a full blink each second.
constexpr int64_t kBlinkHalfPeriodMs = 500;
constexpr int kKeyWaitMs = 5;
// Further keys are neither stored nor echoed, though backspace and Enter still work.
constexpr size_t kLongestEntry = 255;

// Starts a fresh "on" phase, so the cursor stays lit for a full half period after each key.
// Without a display just the phase and time are kept.
void RestartBlink(int64_t column, int64_t row)
{
    if (g_DisplayState.Width > 0)
        ShowFrameCursor(column, row);
    g_Frame.blinkOn = true;
    g_Frame.blinkTime = platform::ElapsedMilliseconds();
}

// Nothing blinks by itself: the phase turns when a waiting loop or FRAME(INKEY) calls this, at
// most once a call. With blinkTime 1000, a call at 1499 does nothing and one at 1500 turns it.
void BlinkFrameCursor(int64_t column, int64_t row)
{
    FrameState& frame = g_Frame;
    const int64_t now = platform::ElapsedMilliseconds();
    if (!frame.cursorEnabled || now - frame.blinkTime < kBlinkHalfPeriodMs)
        return;
    // Taken from now, not moved on by 500, so a late call doesn't set off a run of quick changes
    // to catch up.
    frame.blinkTime = now;
    frame.blinkOn = !frame.blinkOn;
    if (!frame.blinkOn)
        HideFrameCursor();
    else if (g_DisplayState.Width > 0)
        ShowFrameCursor(column, row);
}

// The number that a typed line starts with, for an integer variable: decimal, or hexadecimal after "$", or binary
// after "%".
int64_t LeadingInteger(std::u16string_view text)
{
    size_t at = text.find_first_not_of(u" \t");
    if (at == text.npos)
        return 0;
    const bool negative = text[at] == '-';
    // Adds 1 when there is a sign of either kind. For "-$1F" this steps to the "$", which picks
    // base 16, and the result is -31.
    at += negative || text[at] == '+';
    int base = 10;
    if (at < text.size() && (text[at] == '$' || text[at] == '%'))
        base = text[at++] == '$' ? 16 : 2;
    const int64_t value = ParseDigitsInBase(text, at, base);
    // The negation is done unsigned, where it wraps; negating the lowest int64_t directly would be
    // signed overflow, which is undefined.
    return negative ? static_cast<int64_t>(0 - static_cast<uint64_t>(value)) : value;
}

// The variable's type decides how the line is read, so the same "12" may become text, an integer
// or a float. A blank line gives an integer variable 0.
InterpValue TypedValue(const VariableRef& variable, std::u16string_view text)
{
    InterpValue value;
    if (variable.IsString())
        SetValueString(value, text);
    else if (variable.IsInteger())
        SetValueInteger(value, LeadingInteger(text));
    else
        SetValueFloat(value, ParseDecimalNumber(text));
    return value;
}

// The panel that the input edits, found again after every wait: the command box may have run FRAME CLEAR, VBUF or
// DESTROY meanwhile. Null, with "Panel not active", when it has gone.
FramePanel* EditedPanel(int64_t id)
{
    FramePanel* panel = g_Frame.created ? FindPanel(id) : nullptr;
    RaiseUnless(panel && panel->inUse, "Panel not active");
    return ErrorPending() ? nullptr : panel;
}

// Draws, and puts the cursor where the next key goes.
void Redraw(int64_t id, int64_t& column, int64_t& row)
{
    // The cursor is drawn over the picture without being recorded in g_Frame.shown.
    // WriteFrameToDisplay would see an unchanged cell there and leave the old cursor standing, so
    // it is taken off first.
    if (g_Frame.cursorShown)
        HideFrameCursor();
    WriteFrameToDisplay();
    GetPanelCursorOnGrid(id, column, row);
    if (g_Frame.cursorEnabled)
        RestartBlink(column, row);
}

// The next key, or 0 when the run has stopped or the panel or the variable has gone while it waited.
char16_t WaitForKey(int64_t id, const VariableRef& variable, int64_t column, int64_t row)
{
    // The wait is cut into short slices so that the cursor blinks and a stopped run is noticed.
    // Keys already typed are taken without waiting.
    while (g_KeyBuffer.empty()) {
        BlinkFrameCursor(column, row);
        if (!WaitInsideStatement(kKeyWaitMs))
            return 0;
    }
    // Checked for every key, before it leaves the buffer, since both the panel and the variable
    // can go while the program waits.
    if (!EditedPanel(id) || !variable.Get())
        return 0;
    const char16_t key = g_KeyBuffer.front();
    g_KeyBuffer.erase(0, 1);
    return key;
}

void InputToPanel(int64_t id, const VariableRef& variable, int64_t colour)
{
    SetStatusText("FRAME INPUT: type in the console's Keys box (or the Display window) and press Enter");
    std::u16string text;
    int64_t column = 0, row = 0;
    while (true) {
        Redraw(id, column, row);
        const char16_t key = WaitForKey(id, variable, column, row);
        // Leaving here assigns nothing, so the variable keeps its old value.
        if (key == 0)
            return;
        if (g_Frame.cursorShown)
            HideFrameCursor();
        // Looked up afresh for each key, with its viewport, because the wait may have replaced the
        // panel or its buffer. WaitForKey has just checked that it exists, so the pointer isn't
        // tested again.
        FramePanel& panel = *FindPanel(id);
        const common::CellArea viewport = GetPanelViewport(panel);
        const common::CellCursor cursor{panel.cursorX, panel.cursorY};
        if (key == '\r' || key == '\n')
            break;
        // 8 and 127 are backspace and delete. With no text left the key falls through both tests
        // and is ignored, which keeps the prompt from being rubbed out.
        if ((key == 8 || key == 127) && !text.empty()) {
            text.pop_back();
            common::EraseTypedCharacter(viewport, cursor, common::MakeTextCell(' ', colour, panel.bg));
        } else if (key >= ' ' && key <= '~' && text.size() < kLongestEntry) {
            text += key;
            common::EchoTypedCharacter(viewport, cursor, static_cast<uint8_t>(key), colour, panel.bg);
        }
    }

    FramePanel& panel = *FindPanel(id);
    // Enter moves to the start of the next row, and the write below brings the last state to the
    // screen before the value is assigned.
    panel.cursorX = 0;
    ++panel.cursorY;
    WriteFrameToDisplay();
    if (g_Frame.cursorEnabled && GetPanelCursorOnGrid(id, column, row))
        RestartBlink(column, row);
    SetStatusText("Running");
    AssignVariable(variable, TypedValue(variable, text));
}

} // namespace

// Changes cells alone, in the virtual buffer if the panel has one; nothing reaches the display
// until WriteFrameToDisplay runs.
void PrintToPanel(FramePanel& panel, std::u16string_view text, int64_t colour_index, common::PrintMode mode)
{
    common::PrintCells(GetPanelViewport(panel), common::CellCursor{panel.cursorX, panel.cursorY}, text, colour_index,
                       panel.bg, mode);
}

// PRINT panel, text$ [, fc [, WRAP]]
void FramePrint()
{
    FramePanel* panel = ScanActivePanelArg();
    // Done as soon as the panel is known, so it holds even if the rest of the statement fails.
    if (panel)
        g_Frame.activePanel = panel->id;
    ReadComma("Use FRAME PRINT panel, text$ [, fc [, WRAP]]");
    const std::u16string text = EvalString();
    // Stays -1 when no colour is given, and the panel's own colour is used then.
    int64_t fc = -1;
    bool wrap = false;
    if (AcceptText(",")) {
        ScanOptionalIntArg(fc, 0, kLargestColour);
        wrap = AcceptText(",") && AcceptKeyword("WRAP");
    }
    if (!ExpectStatementEnd())
        return;
    PrintToPanel(*panel, text, fc >= 0 ? ColourIndex(fc) : panel->fg,
                 wrap ? common::PrintMode::Wrap : common::PrintMode::Clip);
}

// INPUT panel, variable [, prompt$ [, fc]]
void FrameInput()
{
    FramePanel* panel = ScanActivePanelArg();
    ReadComma("Use FRAME INPUT panel, variable [, prompt$ [, fc]]");
    const VariableRef variable = ScanVariableForWrite();
    // Both the panel and the variable are used right below, before the end of the statement is
    // tested, so a failed scan has to leave here.
    if (ErrorPending())
        return;
    // A missing or constant variable is refused before the prompt is printed or a key is awaited.
    const SimVar* storage = variable.Get();
    if (!storage || !Require(!storage->is_const, "Cannot change a constant"))
        return;
    int64_t colour = panel->fg;
    std::u16string prompt;
    if (AcceptText(",")) {
        // The prompt may be skipped to reach the colour, as in "INPUT 1, a$, , 255".
        if (PeekChar() != ',' && !AtStatementEnd())
            prompt = EvalString();
        int64_t fc = -1;
        if (AcceptText(",") && ScanOptionalIntArg(fc, 0, kLargestColour))
            colour = ColourIndex(fc);
    }
    if (!ExpectStatementEnd())
        return;
    if (!prompt.empty())
        PrintToPanel(*panel, prompt, colour, common::PrintMode::InputEcho);
    // Hands over the id, not the pointer, because the panel may be gone or replaced by the time a
    // key arrives.
    InputToPanel(panel->id, variable, colour);
}

// INKEY)
void FrameInkey(InterpValue& result)
{
    if (!ExpectText(")") || !Require(g_Frame.created, "Frame not created"))
        return;
    int64_t column = 0, row = 0;
    const FramePanel* panel = FindPanel(g_Frame.activePanel);
    // The cursor blinks here as a side effect of polling, so a program that loops on FRAME(INKEY)
    // shows one in the active panel. An active id of 0, left by HIDE, fails the range test.
    if (g_Frame.cursorEnabled && g_Frame.activePanel >= 1 && g_Frame.activePanel <= g_Frame.highestPanelId && panel &&
        panel->inUse) {
        GetPanelCursorOnGrid(g_Frame.activePanel, column, row);
        BlinkFrameCursor(column, row);
    }
    // Doesn't wait: an empty buffer gives an empty string. The key is erased afterwards because
    // the view points into g_KeyBuffer.
    SetValueString(result, std::u16string_view(g_KeyBuffer).substr(0, 1));
    if (!g_KeyBuffer.empty())
        g_KeyBuffer.erase(0, 1);
}

} // namespace host
