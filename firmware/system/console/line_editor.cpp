/*
 * Edits one line in the caller's buffer while the terminal and the display are kept in step with
 * it. A loop takes keys one at a time, turns control keys into editing keys and passes each to a
 * handler. The handlers change the text and then move the cursor, which reprints characters to go
 * right and sends backspaces to go left. The text of a function key runs through the same handlers
 * as typed keys. Enter stores the line in the history and ends the loop.
 */
#include "firmware/system/console/line_editor.h"

#include "firmware/graphics/display.h"
#include "firmware/graphics/pictures/screen_shot.h"
#include "firmware/graphics/text/display_console.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/graphics/text/text.h"
#include "firmware/system/boot/prompt.h"
#include "firmware/system/console/console.h"
#include "firmware/system/console/console_screen.h"
#include "firmware/system/console/history.h"
#include "firmware/system/options/option_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace fw {

namespace {

// With its terminating zero the longest line takes 255 bytes of the 256-byte buffer.
constexpr int kMaxLineLength = 254;

// Each editing key has a control key that does the same, for terminals without it.
int EditingKeyFor(int key)
{
    switch (key) {
    case ControlKey(']'): return kKeyDelete;
    case ControlKey('S'): return kKeyLeft;
    case ControlKey('D'): return kKeyRight;
    case ControlKey('U'): return kKeyHome;
    case ControlKey('K'): return kKeyEnd;
    case ControlKey('N'): return kKeyInsert;
    case ControlKey('E'): return kKeyUp;
    case ControlKey('X'): return kKeyDown;
    case ControlKey('\\'): return kKeyPrintScreen;
    case kKeyLineFeed: return kKeyEnter;
    default: return key;
    }
}

bool FunctionKeyEntersLine(int key)
{
    // F2 to F4 and F10 upwards run at once. F1 and F5 to F9 just type their text, which may hold
    // an Enter of its own.
    return (key >= kKeyF2 && key <= kKeyF4) || key >= kKeyF10;
}

int TerminalWidth()
{
    const int width = Option.DISPLAY_CONSOLE ? std::max<int>(Option.Width, kDefaultConsoleColumns) : Option.Width;
    // `Row` divides by this width, so zero must not get through.
    return width > 0 ? width : kDefaultConsoleColumns;
}

class LineEditor {
public:
    LineEditor(char* line, int prompt_width) : line_(line), length_(std::strlen(line)), prompt_width_(prompt_width) {}

    void Run()
    {
        // The cursor starts at position 0, so moving to the end is what prints the text already in
        // the buffer.
        MoveTo(length_);
        while (!entered_)
            Press(KXgetchar());
    }

private:
    void Press(int key)
    {
        switch (EditingKeyFor(key)) {
        case kKeyEnter: Enter(); break;
        case kKeyBackspace: Backspace(); break;
        case kKeyDelete: Delete(); break;
        case kKeyLeft: Left(); break;
        case kKeyRight: Forward(std::min(cursor_ + 1, length_)); break;
        case kKeyHome: Home(); break;
        case kKeyEnd: Forward(length_); break;
        case kKeyInsert: inserting_ = !inserting_; break;
        case kKeyUp: Recall(history_age_ + 1); break;
        case kKeyDown: Recall(std::max(history_age_ - 1, 0)); break;
        case kKeyTab: Tab(); break;
        case kKeyPrintScreen: ScreenShot(); break;
        default:
            if (IsPrintableKey(key))
                Type(key);
            else
                FunctionKey(key);
        }
        // At the end of the line typing appends in either mode. Insert mode therefore ends as soon
        // as the cursor arrives there.
        if (cursor_ == length_)
            inserting_ = false;
    }

    void Enter()
    {
        // Output must not start inside a line that wraps.
        if (Row(cursor_) != Row(length_))
            MoveTo(length_);
        InsertLastcmd(line_);
        KXPrintString("\r\n");
        entered_ = true;
    }

    void Type(char c)
    {
        // Inside the line a character replaces the one under the cursor unless insert mode is on.
        // Only growth is limited, so a full line can still be overwritten.
        const bool grows = inserting_ || cursor_ == length_;
        if (grows && length_ == kMaxLineLength)
            return;
        const int after = cursor_ + 1;
        if (grows) {
            // The extra byte carries the terminating zero along.
            std::memmove(line_ + after, line_ + cursor_, length_ - cursor_ + 1);
            ++length_;
        }
        line_[cursor_] = c;
        // Reprints the shifted tail before stepping back. Inserting b into "ac" at position 1
        // prints "bc" and then goes back one place.
        if (grows)
            MoveTo(length_);
        MoveTo(after);
    }

    void Tab()
    {
        // With Option.Tab 4 and the cursor at 6, two spaces lead to column 8. They go through
        // `Type`, so in the middle of a line they overwrite unless insert mode is on.
        for (int spaces = Option.Tab - cursor_ % Option.Tab; spaces > 0; --spaces)
            Type(' ');
    }

    void Backspace()
    {
        if (cursor_ == 0)
            return;
        Remove(cursor_ - 1);
        // Once the line is empty there is nothing to protect, and Up and Down recall history
        // again.
        editing_ = length_ > 0;
    }

    void Delete()
    {
        editing_ = true;
        if (cursor_ < length_)
            Remove(cursor_);
    }

    void Left()
    {
        editing_ = true;
        // Moving left switches insert mode on, so the next character goes in between; pressed at
        // the start of the line, it switches it off.
        inserting_ = cursor_ > 0;
        MoveTo(std::max(cursor_ - 1, 0));
    }

    void Forward(int position)
    {
        editing_ = true;
        MoveTo(position);
    }

    // From the end of a line, the first Home goes to the start with insert mode on. A second one
    // there ends both insert mode and editing, which makes the history available again.
    void Home()
    {
        editing_ = cursor_ > 0;
        if (cursor_ == 0)
            inserting_ = false;
        else if (cursor_ == length_)
            inserting_ = true;
        MoveTo(0);
    }

    // Age 0 is an empty line.
    void Recall(int age)
    {
        const char* text = age == 0 ? "" : HistoryLine(age);
        // Both refusals come before anything is changed, so Up beyond the oldest line leaves the
        // text and the age as they were.
        if (editing_ || !text)
            return;
        history_age_ = age;
        // The cursor must walk back over the old text before it is replaced, as `Redraw` starts
        // from position 0.
        MoveTo(0);
        length_ = std::strlen(text);
        std::memcpy(line_, text, length_ + 1);
        Redraw(length_);
    }

    void FunctionKey(int key)
    {
        const char* text = FunctionKeyText(key);
        if (!text)
            return;
        // An F5 without text clears the terminal instead, and the line being edited is shown
        // again.
        if (key == kKeyF5 && !*text)
            ClearTerminal();
        // A key's text cannot press function keys, or it could press its own.
        for (; *text && !entered_; ++text) {
            if (!FunctionKeyText(uint8_t(*text)))
                Press(uint8_t(*text));
        }
        if (FunctionKeyEntersLine(key))
            Enter();
    }

    // Returns to the start first because `Redraw` erases from there. The move includes the
    // terminating zero, so the text stays a valid string.
    void Remove(int position)
    {
        MoveTo(0);
        std::memmove(line_ + position, line_ + position + 1, length_ - position);
        --length_;
        Redraw(position);
    }

    // --- Showing the line. `cursor_` is always where the terminal's cursor stands.

    int Row(int position) const { return (prompt_width_ + position) / TerminalWidth(); }
    // With a prompt of 2 and a width of 80, position 78 is the first on the second row.
    bool StartsRow(int position) const { return position > 0 && Row(position) != Row(position - 1); }

    // Moves right by printing the line, and left by backspaces.
    void MoveTo(int position)
    {
        if (cursor_ >= position) {
            while (cursor_ > position)
                StepBack();
            return;
        }
        // Only the last character printed asks for a flush.
        for (; cursor_ < position; ++cursor_)
            KXputchar(line_[cursor_], cursor_ + 1 == position);
        // A terminal wraps only when the next character comes, so one is sent and taken back.
        if (StartsRow(cursor_)) {
            KXputchar(cursor_ < length_ ? line_[cursor_] : ' ', false);
            KXputchar('\b');
        }
    }

    void StepBack()
    {
        // A terminal's backspace does not climb to the row above, so it is sent up one row and
        // right by the whole width, where it stops at the margin. The display gets a plain
        // backspace, hence the two separate outputs.
        if (StartsRow(cursor_)) {
            char to_end_of_row_above[24];
            std::snprintf(to_end_of_row_above, sizeof to_end_of_row_above, "\33[1A\33[%dC", TerminalWidth());
            DisplayPutC('\b');
            SSPrintString(to_end_of_row_above);
        } else {
            KXputchar('\b');
        }
        --cursor_;
    }

    // From the start of the line, where the cursor must stand.
    void Redraw(int position)
    {
        // Must be checked before printing, while CurrentY still belongs to the first row. Clearing
        // removes the prompt too, so it is printed again and its width taken anew.
        if (WouldPassBottomOfDisplay()) {
            ClearDisplayConsole();
            KXputchar('\r');
            prompt_width_ = PrintPrompt();
        }
        SSPrintString("\33[0J");
        EraseDisplayConsoleFromCursor();
        MoveTo(length_);
        MoveTo(position);
    }

    // A display that cannot scroll would clear itself in the middle of the line.
    bool WouldPassBottomOfDisplay() const
    {
        if (!Option.DISPLAY_CONSOLE || !Option.NoScroll || Option.Width == 0)
            return false;
        // A prompt of 2 and a line of 100 at width 40 need 102 / 40 + 1 = 3 rows.
        const int rows = (prompt_width_ + length_) / Option.Width + 1;
        return CurrentY + rows * gui_font_height > ConsoleAreaHeight();
    }

    void ClearTerminal()
    {
        SSPrintString("\33[2J\33[H");
        ClearDisplayConsole();
        KXCharPos = 1;
        prompt_width_ = PrintPrompt();
        // Set directly rather than by `MoveTo`: the screen is already blank, and stepping back
        // would disturb the new prompt.
        cursor_ = 0;
        MoveTo(length_);
    }

    char* line_;
    int length_;
    int prompt_width_;
    int cursor_ = 0;
    int history_age_ = 0;
    bool inserting_ = false;
    bool editing_ = false; // the editing keys were used, so Up and Down must not throw the line away
    // Ends the key loop, and also stops the rest of a function key's text after an Enter within
    // it.
    bool entered_ = false;
};

} // namespace

void EditInputLine(char* line, int prompt_width)
{
    LineEditor(line, prompt_width).Run();
}

} // namespace fw
