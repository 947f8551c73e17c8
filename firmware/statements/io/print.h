// Output that the listing commands share with PRINT.
#pragma once

#include <string_view>

#include "firmware/interpreter/frontend.h"
#include "firmware/interpreter/number_text.h"
#include "firmware/interpreter/text.h"
#include "firmware/interpreter/value.h"
#include "firmware/system/statement_calls.h"

namespace fw {

// OutputRedirect and PrintText, which the listing commands call too, are declared in
// firmware/system/statement_calls.h.

// A number as PRINT writes it, with a space in place of a plus sign. Returns `buffer`.
char* NumberAsPrinted(char (&buffer)[kNumberTextSize], Value number);

} // namespace fw
