// Calling the SUBs and FUNCTIONs of a program.
#pragma once

#include <cstdint>

#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/preparation.h"
#include "firmware/interpreter/stack_guard.h"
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
#ifdef QUILLON_EDITION
// Whether the routine at this place in `subfun` is a FUNCTION.
inline bool IsFunction(int index)
{
    return commandtbl_at(subfun[index]) == cmdFUN;
}
#endif

// Binds the arguments of the call statement at `call`, and points `nextstmt` at the body.
void DefinedSub(Text call, int index);

// The arguments that compiled code has worked out, one per parameter, as its stack holds them: an 8-byte word each, a
// float where `floats` has its bit, the slot of a variable passed as itself where `references` has it, the address of
// an element passed as itself where `elements` has it (the array being the next one of `arrays`), else an integer.
struct CompiledArguments {
    const void* words;
    int count;
    uint16_t floats;
    uint16_t references;
    uint16_t elements;
    VarSlot* const* arrays;
};

// The same for compiled code, which has checked the name at `call` and worked out the arguments, one per parameter.
void DefinedSubWith(Text call, int index, const CompiledArguments& arguments);
// The same for a call of no element passed as itself, from the place `place` of compiled code, which keeps what the
// call's shape answers: `kinds` has CompiledArguments' `floats` in its low half and its `references` in its high half.
void DefinedSubFrom(Text call, const void* place, int index, const void* words, int count, uint32_t kinds);

// Runs the FUNCTION whose name is at `p` and moves `p` behind its arguments.
Value DefinedFun(Text& p, int index);
// The same where the name has been read, with its suffix (0 for none) and `p` at the bracket behind it.
Value DefinedFunAt(Text& p, uint8_t suffix, int index);

// A call of a FUNCTION, `name(arguments)`, noted for its place: the routine that its name calls, the suffix's character
// (0 for none), and where its bracket stands from its start.
struct LoneCall {
    int16_t routine;
    uint8_t suffix;
    uint8_t bracket;
};

// Where a call of a FUNCTION at `start`, as the binding cache names it, ends behind its bracket and any spaces, with
// `call` noting it; null where `start` holds none, or ends too far from it for a note. It is a lone call where an
// argument's end or the statement's stands there.
Text LoneCallAt(Text start, LoneCall& call);

// The lone call's value, made as the evaluator makes the call that it reads at `start`, without the evaluator's look for
// a kept form or for what the name calls; what stands behind it is for the caller to check, as the evaluator would.
[[gnu::always_inline]] inline Value CallAlone(const LoneCall& call, Text start)
{
    TestStackOverflow();
    Text p = start + call.bracket;
    return DefinedFunAt(p, call.suffix, call.routine);
}

// The same for compiled code, as DefinedSubWith.
Value DefinedFunWith(int index, const CompiledArguments& arguments);
// The same for a call of no element passed as itself, from the place of compiled code, as DefinedSubFrom.
Value DefinedFunFrom(const void* place, int index, const void* words, int count, uint32_t kinds);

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
