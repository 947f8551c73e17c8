// Finding the statement that continues or closes a block. Each search starts at the zero that ends the statement
// before, and its answer is remembered, so a block is walked once and not each time it is entered.
#pragma once

#include "firmware/interpreter/text.h"

namespace fw {

// All give a command token, or null when the program ends first.
Text ForFindNext(Text start, Text variable_name);
Text DoFindLoop(Text start);

struct Clause {
    Text statement;
    Text line; // null when it is on the line where the search began
};

// The next CASE, CASE ELSE or END SELECT of the same SELECT CASE.
Clause FindCaseClause(Text start);

// The next ELSEIF, ELSE or END IF of the same block IF.
Clause FindIfClause(Text start);

// The text of the program may have changed.
void ForgetBlockEnds();

} // namespace fw
