// The checker's second pass. It reads a statement as text and evaluates nothing.
#pragma once

#include "host/interpreter/check/checker.h"
#include "host/interpreter/check/declarations.h"

namespace host {

// Adds a check problem for each finding.
void CheckStatementLine(std::string_view statement, int source_line, const ProgramDeclarations& declarations,
                        CheckPurpose purpose);

// Before the first line of a check: what the last check reported once is reported again.
void StartStatementCheck();

} // namespace host
