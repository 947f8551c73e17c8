// The functions of long strings, JSON$, and BOUND of an array. Each reads its own brackets and arguments.
#pragma once

#include "host/interpreter/core/value.h"

namespace host {

void FnBound(InterpValue& result);
void FnLlen(InterpValue& result);
void FnLgetbyte(InterpValue& result);
void FnLgetstr(InterpValue& result);
void FnLinstr(InterpValue& result);
void FnLcompare(InterpValue& result);
void FnLinput(InterpValue& result);
void FnJson(InterpValue& result);

} // namespace host
