// KXgetline: the plain line reader behind INPUT, LINE INPUT and the console PIN.

#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/system/console/console.h"
#include "firmware/system/time/routine_checks.h"

namespace fw {

constinit bool EchoOption = true;
constinit bool fm_sanitize_next_console_input = false;

namespace {

// The caller's buffer needs 256 bytes, one more for the terminating zero.
constexpr int kMaxLineLength = 255;
constexpr int kTabWidth = 4;

// The last line from the console ended with CR, so an LF that follows belongs to it.
constinit bool skip_console_lf = false;

// Writes straight into the caller's buffer and keeps it zero-terminated after each change, so the
// text is a valid string whenever reading stops.
class Line {
public:
    Line(char* text, bool echo) : text_(text), echo_(echo) { text_[0] = 0; }

    void Append(char c)
    {
        // A line that is too long raises an error and is not cut short.
        if (length_ == kMaxLineLength)
            error("Line is too long");
        text_[length_++] = c;
        text_[length_] = 0;
        // Other characters are stored without being echoed, so they cannot move the cursor.
        if (echo_ && IsPrintableKey(c))
            KXputchar(c);
    }

    void Tab()
    {
        // At least one space is added: a length of 3 grows to 4, and a length of 4 to 8.
        do
            Append(' ');
        while (length_ % kTabWidth != 0);
    }

    void Backspace()
    {
        if (length_ == 0)
            return;
        text_[--length_] = 0;
        // Steps back, blanks the character and steps back again.
        Echo("\b \b");
    }

    void Echo(const char* text) const
    {
        if (echo_)
            KXPrintString(text);
    }

private:
    char* text_;
    int length_ = 0;
    bool echo_;
};

// Clears the pending LF as well, since the input it belonged to has been thrown away.
void DropTypedAhead()
{
    while (KXInkey() != kNoKey) {
    }
    fm_sanitize_next_console_input = false;
    skip_console_lf = false;
}

void ReadConsoleLine(Line line)
{
    if (fm_sanitize_next_console_input)
        DropTypedAhead();
    while (true) {
        const int key = KXgetchar();
        // Worked out before the flag is overwritten. For CR LF, the CR ends one line and the LF is
        // skipped by the next read; otherwise that read would return an empty line. An LF on its
        // own still ends a line.
        const bool ends_previous_line = key == kKeyLineFeed && skip_console_lf;
        skip_console_lf = key == kKeyEnter;
        if (ends_previous_line)
            continue;

        if (key == kKeyEnter || key == kKeyLineFeed)
            break;
        // A function key adds its text to what was typed and ends the line without an Enter.
        if (const char* text = FunctionKeyText(key)) {
            while (*text)
                line.Append(*text++);
            break;
        }
        if (key == kKeyBackspace)
            line.Backspace();
        else if (key == kKeyTab)
            line.Tab();
        else if (IsPrintableKey(key))
            line.Append(key);
    }
    line.Echo("\r\n");
}

// A serial port has no end: the reader waits for the rest of the line.
void ReadFileLine(int file_number, Line line)
{
    while (true) {
        if (RoutineChecksDue || KXAbort)
            CheckAbort();
        // FileEOF is asked only about a number that is open as a file.
        if (IsFileOpen(file_number) && FileEOF(file_number))
            return;
        const int c = KXfgetc(file_number);
        if (c == '\n')
            return;
        // No character has come, or it was a zero byte, which is skipped. The check lets a wait be
        // broken off.
        if (c <= 0)
            CheckAbort();
        else if (c == '\b')
            line.Backspace();
        else if (c == '\t')
            line.Tab();
        else if (c != '\r')
            line.Append(c);
    }
}

} // namespace

void KXgetline(int file_number, char* line)
{
    if (file_number == 0)
        ReadConsoleLine(Line(line, EchoOption));
    else
        ReadFileLine(file_number, Line(line, false));
}

} // namespace fw
