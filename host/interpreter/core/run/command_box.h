// Lines typed in the command box, as at the board's ">" prompt. Each runs as one statement "at the prompt",
// against the variables of the program wherever it stands, and leaves the program where it was.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Runs one typed line: the echo "> " + line, then the statement, a bare expression printed, or a SUB's whole body.
// An error is shown on the console and ends nothing.
void RunConsoleCommand(std::string_view line);

// The line as the console and the history may show it: a WiFi password becomes asterisks. Empty when the line
// holds none.
std::string MaskSecrets(std::string_view line);

} // namespace host
