// Where the clauses of each block IF lie, so that a branch costs a binary search and not a walk over the block.
// Without the table, or without an answer in it, the statements walk.
#pragma once

#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/text.h"

namespace fw {

// Positions are those of command tokens.
struct IfTableEntry {
    Text clause;      // a block IF, an ELSEIF or an ELSE
    Text next_clause; // the ELSEIF, ELSE or END IF that follows it; null in a block that never ends
    Text end_if;      // null likewise
    Text next_line;   // the line that holds `next_clause`
};

void IfTableBuild();
void IfTableFree();
void IfTableForget(); // the heap has been wiped
const IfTableEntry* IfTableLookup(Text clause);

constexpr bool IsElseIf(int command)
{
    return command == cmdELSEIF || command == cmdELSE_IF;
}

constexpr bool IsEndIf(int command)
{
    return command == cmdENDIF || command == cmdEND_IF;
}

// The next THEN or ELSE token of a statement from `p` on, which may be at a command token; else the statement's end.
Text FindThenOrElse(Text p);

// The command behind that token, or null. Calling it again on the result visits every command of a single-line IF.
Text IfInlineCommand(Text p);

// Whether nothing follows the THEN of this IF statement.
bool IsBlockIf(Text statement);

} // namespace fw
