// LOCAL of plain numeric names, made from what its first run worked out for its place.
#pragma once

#include "firmware/interpreter/text.h"

#pragma GCC visibility push(hidden)

namespace fw {

// Makes the locals of the LOCAL whose list of plain names is at `list` (a symbol reference with at most a suffix, one
// after another), as the variable table's short way would make them one by one: true where it made them all; false,
// with none made, where that must make them or report the fault, or where the list does not hold `names` names (0 for
// any number).
bool MakeLocalList(Text list, int names = 0);

} // namespace fw

#pragma GCC visibility pop
