// Output that the listing commands share with PRINT.
#pragma once

#include <string_view>

#include "firmware/interpreter/text.h"

namespace fw {

// When the text starts with "#n" or "#n,", sends all console output to that file until `ConsoleRedirect` is cleared.
// Returns the rest of the text.
Text OutputRedirect(Text text);

// Prints through KXputchar, so any byte may occur.
void PrintText(std::string_view text);

// Ends the console's line unless the print position is at its start.
void StartNewLine();

} // namespace fw
