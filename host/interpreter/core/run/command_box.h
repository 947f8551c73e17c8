// Lines typed in the command box, as at the board's ">" prompt. Each runs as one statement "at the prompt",
// against the variables of the program wherever it stands, and leaves the program where it was.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Runs one typed line: the echo "> " + line, then the statement, a bare expression printed, or a SUB's whole body.
// An error is shown on the console and ends nothing.
// `shown`, when given, is echoed in place of the line: a window's button runs a line that holds a file name as a
// safe expression, and shows it as the user would have typed it.
void RunConsoleCommand(std::string_view line, std::string_view shown = {});

// A string expression whose value is the text, whatever quotes or control characters it holds.
std::string BasicStringExpression(std::string_view text);

// The line as the console and the history may show it: a WiFi password becomes asterisks. Empty when the line
// holds none.
std::string MaskSecrets(std::string_view line);

} // namespace host
