// What the bridge asks of the shell, beyond what the boxes below it do.
#pragma once

#include "host/interpreter/frontend.h"

namespace host {

// ---- The Console as a terminal

// Text from a board or a core, a character for each byte (LinkBytesToText), with its control characters and escape
// sequences. The Console shows the characters from 128 on as the board's own screens do.
void ConsumeTerminalText(std::string_view text);

// Shows the unfinished terminal line; unless `now`, at most every 50 ms.
void FlushTerminalLine(bool now);

// Ends the terminal line, even an empty one.
void FlushConsoleStatusLine();
bool HasUnfinishedTerminalLine();

enum class ConsoleInputMode {
    Idle,    // "Input:", disabled
    Answer,  // "Input:", for a waiting INPUT
    Keys,    // "Keys:", while a program runs
    Monitor, // "Send:"
};

void SetConsoleInputMode(ConsoleInputMode mode);

// Whether Esc, Backspace, the arrows and Ctrl+C in the Console go to the terminal.
void SetConsoleRunShortcuts(bool on);

// After a monitor was opened or stopped.
void UpdateConsoleTitle();

// ---- The main window

// After the board's picture has changed size.
void LayoutMainWindow();

// ShowMessageDialog with a check box under the text.
DialogAnswer ShowMessageDialog(std::string_view title, std::string_view text, DialogButtons buttons,
                               std::string_view check_text, bool& ticked);

} // namespace host
