// The MATH( ) function of the host interpreter: statistics, checks, codecs and matrix values of whole arrays.
#pragma once

#include "host/interpreter/core/value.h"

namespace host {

// MATH(selector ...); the scan position after the word MATH.
void FnMath(InterpValue& result);

} // namespace host
