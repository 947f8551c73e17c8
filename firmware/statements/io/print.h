// Output that the listing commands share with PRINT.
#pragma once

#include <string_view>

#include "firmware/interpreter/frontend.h"
#include "firmware/interpreter/number_text.h"
#include "firmware/interpreter/text.h"
#include "firmware/interpreter/value.h"

namespace fw {

// When the text starts with "#n" or "#n,", sends all console output to that file until `ConsoleRedirect` is cleared.
// Returns the rest of the text.
Text OutputRedirect(Text text);

// Prints through KXputchar, so any byte may occur.
void PrintText(std::string_view text);

// A number as PRINT writes it, with a space in place of a plus sign. Returns `buffer`.
char* NumberAsPrinted(char (&buffer)[kNumberTextSize], Value number);

} // namespace fw
