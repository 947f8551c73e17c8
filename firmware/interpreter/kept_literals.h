// String literals of the program read where they are kept instead of copied into temporary memory at each use.
#pragma once

#include "firmware/interpreter/text.h"
#include "firmware/interpreter/value.h"

namespace fw {

// At the opening quote of a literal whose value its reader only looks at and then lets go: an operand of an
// operator, which makes a value of its own, or the source of an assignment, which copies it. A literal of the program
// is copied once for its place, and the copy stays where it is until the program changes, so that an operand read
// earlier in the same expression is never overwritten. Any other literal is copied to temporary memory, as
// ReadStringLiteral does. Moves `p` behind the literal; what it returns must never be written to.
Value ReadKeptLiteral(Text& p);

} // namespace fw
