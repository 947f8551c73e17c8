// What the transfer statements share: the mode word and the end of the statement.
#pragma once

#include "firmware/interpreter/text.h"

namespace fw {

enum class TransferMode : char { Receive = 'R', Send = 'S', Crunch = 'C' };

// RECEIVE, SEND or CRUNCH, of which only the first letter counts, in any case. Moves `text` past the word and its
// spaces; another first letter is "Invalid syntax".
TransferMode ReadTransferMode(Text& text);

// Every transfer statement ends the run, whatever it moved, and goes back to the prompt.
[[noreturn]] void EndTransferStatement();

} // namespace fw
