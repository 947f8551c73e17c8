// Calling the SUBs and FUNCTIONs of a program.
#pragma once

#include <span>

#include "firmware/interpreter/text.h"
#include "firmware/interpreter/value.h"
#include "firmware/interpreter/variables.h"

#pragma GCC visibility push(hidden)

namespace fw {

struct SymbolBinding;

// The place in `subfun` of the routine that the text names, or -1. A CSUB counts as a SUB.
int FindSubFun(Text name, bool function);
// The same for a name whose binding the caller has looked up already (BindingAt; null for none).
int FindSubFun(SymbolBinding* binding, Text name, bool function);

// Binds the arguments of the call statement at `call`, and points `nextstmt` at the body.
void DefinedSub(Text call, int index);

// An argument that compiled code has worked out: a number, or the variable itself where it is passed by reference,
// with `element` the address of the element of the array `variable` that is passed, else null. No member has a default,
// so that an array of them costs nothing to make.
struct CallValue {
    Value value;
    VarSlot* variable;
    void* element;
};

// The same for compiled code, which has checked the name at `call` and worked out the arguments, one per parameter.
void DefinedSubWith(Text call, int index, std::span<const CallValue> arguments);

// Runs the FUNCTION whose name is at `p` and moves `p` behind its arguments.
Value DefinedFun(Text& p, int index);

// The same for compiled code, as DefinedSubWith.
Value DefinedFunWith(int index, std::span<const CallValue> arguments);

// Runs the SUB with this name to its end, without arguments; false when the program has none.
bool RunSubIfDefined(const char* name);

// An array assignment makes it negative to allow a FUNCTION that returns an array. Such a call leaves the count of
// elements here, and gives their address in Value::s with their type.
extern int g_FunReturnArrayCount;

// A frame has been pushed, but its parameters are still being made. An error then takes the frame back.
extern bool DefinedSubFunMem;
void AbandonCallSetup();

} // namespace fw

#pragma GCC visibility pop
