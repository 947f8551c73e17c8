// The running program's side of the console: its unfinished output line, the keys waiting for it, and INPUT.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Output that no line end has followed yet. The console shows it as its last row.
inline std::u16string g_ConsolePendingText;

// Keys typed for the program, which INKEY$ takes from the front.
inline std::u16string g_KeyBuffer;

// Keys typed for the program: they join g_KeyBuffer, and where the program has ON PS2, each is queued for it as a
// press and a release too.
void QueueTypedKeys(std::u16string_view keys);

// Adds to the unfinished line, and with `newline` finishes it.
void WriteConsoleOutput(std::u16string_view text, bool newline);

// Finishes the unfinished line, if there is one.
void FlushPendingConsoleText();

// One line of UTF-8 text: a console row for channel 0, else a line of that open file.
void PrintToChannel(int channel, std::string_view text);

// Each line of the text, starting on a fresh console row.
void PrintMultiLine(int channel, std::string_view text);

// The console row that shows the prompt of the INPUT that is waiting.
const std::string& GetInputPromptLine();

// Assigns the typed line to the variables of the waiting INPUT and lets the run go on, or ends it with their error.
void AnswerConsoleInput(std::string_view line);

// A terminal's output without escape sequences, and with a blank for every other control character.
std::string StripEscapeSequences(std::string_view text);

} // namespace host
