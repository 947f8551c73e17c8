// What the compiled stream needs of the statements that move execution within a program, which define it
// (statements/flow/jumps.cpp).
#pragma once

#include "firmware/interpreter/text.h"

#pragma GCC visibility push(hidden)

namespace fw {

// Whether the ON ... GOTO or GOSUB whose arguments start at `arguments` runs from the list that its first run kept,
// so that its handler reads no more than its selector and takes the target that it selects.
bool OnListKept(Text arguments);

} // namespace fw

#pragma GCC visibility pop
