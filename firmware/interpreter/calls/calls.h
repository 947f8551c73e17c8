// Calling the SUBs and FUNCTIONs of a program.
#pragma once

#include <span>

#include "firmware/interpreter/text.h"
#include "firmware/interpreter/value.h"

namespace fw {

// The place in `subfun` of the routine that the text names, or -1. A CSUB counts as a SUB.
int FindSubFun(Text name, bool function);

// Binds the arguments of the call statement at `call`, and points `nextstmt` at the body.
void DefinedSub(Text call, int index);

// The same for compiled code, which has checked the name at `call` and worked out the arguments: numbers, one per
// parameter, each passed by value.
void DefinedSubWith(Text call, int index, std::span<const Value> arguments);

// Runs the FUNCTION whose name is at `p` and moves `p` behind its arguments.
Value DefinedFun(Text& p, int index);

// The same for compiled code, as DefinedSubWith.
Value DefinedFunWith(int index, std::span<const Value> arguments);

// Runs the SUB with this name to its end, without arguments; false when the program has none.
bool RunSubIfDefined(const char* name);

// An array assignment makes it negative to allow a FUNCTION that returns an array. Such a call leaves the count of
// elements here, and gives their address in Value::s with their type.
extern int g_FunReturnArrayCount;

// A frame has been pushed, but its parameters are still being made. An error then takes the frame back.
extern bool DefinedSubFunMem;
void AbandonCallSetup();

} // namespace fw
