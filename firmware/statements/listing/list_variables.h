// The forms of LIST that show the variable table and the TYPEs. Each takes the text behind its keyword.
#pragma once

#include "firmware/interpreter/text.h"

namespace fw {

void ListVariables(Text arguments);
void ListCollisions(Text arguments);
void ListTypes(Text arguments);

} // namespace fw
