// The KX. names without brackets, which tell a program about the simulated board and the interpreter, and
// KX.INFO( ). Each reads from state that other parts own.
#pragma once

#include "host/interpreter/functions/function_table.h"

namespace host {

// The handler of a KX. system value, or nullptr when the name is none of them.
ScanningFunction FindSystemValue(std::string_view name);

// KX.INFO(selector ...) and KX.INFO$(selector ...)
void FnKxInfo(InterpValue& result);

// FLAG(n) and TOUCH(X | Y | X2 | Y2)
void FnFlag(InterpValue& result);
void FnTouch(InterpValue& result);

} // namespace host
