// The checker's reading of expressions: those of assignments and of the conditions of IF, ELSEIF, WHILE, DO and LOOP,
// parsed by the host interpreter's own parser so that the check refuses what a run would refuse. Nothing is evaluated.
#pragma once

#include "host/interpreter/check/declarations.h"

#include <string_view>

namespace host {

// Adds a check problem for the first fault of each statement of the line.
void CheckLineExpressions(std::string_view line, int source_line, const ProgramDeclarations& declarations);

} // namespace host
