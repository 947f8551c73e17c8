// The small steps that the executor's operations share, and the lists of the operations that its table dispatches.
// Firmware thread only.
#pragma once

#include <cstdint>
#include <cstring>

#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/calls/call_stack.h"
#include "firmware/interpreter/operators.h"
#include "firmware/interpreter/stream/stream_image.h"
#include "firmware/interpreter/stream/stream_records.h"
#include "firmware/interpreter/loop_stacks.h"

namespace fw::stream {

inline uint32_t Inline32(const uint8_t*& p)
{
    const uint32_t value = Read<uint32_t>(p);
    p += 4;
    return value;
}

inline bool IsTrue(Slot value, bool is_float)
{
    return is_float ? value.f != 0 : value.i != 0;
}

inline int FindLoop(const DoStackEntry* stack, int count, Text token)
{
    for (int index = count - 1; index >= 0; --index) {
        if (stack[index].loop_stmt == token)
            return index;
    }
    return -1;
}

// A CASE compares as the text does, where nothing is at most a NaN.
template <typename Number>
inline bool AtMost(Number a, Number b)
{
    return a <= b;
}

// Floats compare as the evaluator compares them: where their difference is not a number they count as equal.
inline bool Holds(Relation relation, double a, double b)
{
    switch (relation) {
    case kLess: return a < b;
    case kLessOrEqual: return !(a > b);
    case kGreater: return a > b;
    case kGreaterOrEqual: return !(a < b);
    case kEqual: return !(a < b || a > b);
    default: return a < b || a > b;
    }
}

inline bool Holds(Relation relation, int64_t a, int64_t b)
{
    switch (relation) {
    case kLess: return a < b;
    case kLessOrEqual: return a <= b;
    case kGreater: return a > b;
    case kGreaterOrEqual: return a >= b;
    case kEqual: return a == b;
    default: return a != b;
    }
}

// FOR, its variable set to the start: the loop, its limit and step at `limit_step`. Returns false, with the loop
// pushed, where it runs, and true, with nothing pushed, where the limit is already passed.
[[gnu::always_inline]] inline bool RBForStart(LoopNumber* variable, uint8_t type, const Slot* limit_step,
                                              Text loop_start, Text next_stmt)
{
    ForStackEntry loop;
    loop.var_ptr = variable;
    loop.var_type = type;
    loop.level = static_cast<uint8_t>(g_LocalIndex);
    std::memcpy(&loop.limit, limit_step, sizeof loop.limit);
    std::memcpy(&loop.step, limit_step + 1, sizeof loop.step);
    loop.loop_start = loop_start;
    loop.next_stmt = next_stmt;
    if (!loop.InRange())
        return true;
    g_forstack[g_forindex++] = loop;
    return false;
}

// An integer operator as ApplyToIntegers applies it, MOD and \ without the dispatch on the others: they are the
// commonest in integer code, and each costs little more than its division.
[[gnu::always_inline]] inline int64_t IntegerOperation(Operator op, int64_t a, int64_t b)
{
    if (op == Operator::Mod)
        return op_mod(a, b);
    if (op == Operator::DivideInteger)
        return op_divint(a, b);
    return ApplyToIntegers(op, a, b).i;
}

// RETURN, END SUB and EXIT SUB: back to where the SUB or GOSUB was called. False, with nothing done, where there is
// none to return from or the innermost call is a FUNCTION.
[[gnu::always_inline]] inline bool RBReturn()
{
    if (gosubindex == 0 || !gosubstack[gosubindex - 1])
        return false;
    PopReturnFrame();
    nextstmt = gosubstack[gosubindex];
    CurrentLinePtr = errorstack[gosubindex];
    return true;
}

// A string into the string variable of `slot`, copied (StoreString) or appended as INC appends (AppendString):
// "String too long" past its longest.
[[gnu::always_inline]] inline void RBStoreStr(Op op, VarSlot* slot, const uint8_t* string)
{
    uint8_t* const text = static_cast<uint8_t*>(slot->Data());
    if (op == Op::AppendString)
        AppendString(text, StringView(string), slot->size);
    else
        StoreString(text, StringView(string), slot->size);
}

// Every operation of the image, and those that only a record's decoded form holds.
#define STREAM_OPERATIONS(X)                                                                                          \
    X(End) X(Load) X(Store) X(Constant) X(ToFloat) X(ToInteger) X(SecondToFloat) X(SecondToInteger) X(ShadowValue)    \
    X(AddFloat) X(AddInteger) X(SubtractFloat) X(SubtractInteger) X(MultiplyFloat) X(MultiplyInteger)                \
    X(FloatOperator) X(IntegerOperator) X(NegateFloat) X(NegateInteger) X(NotFloat) X(NotInteger) X(Invert)          \
    X(JumpIfZeroFloat) X(JumpIfZeroInteger) X(Jump) X(Goto) X(ShadowCond) X(ForPush) X(ForStart) X(DoPush)           \
    X(DoTest) X(LoopFind) X(LoopDecide) X(ShadowCondAt) X(CallSub) X(Next) X(CallFunction) X(CompareFloat)           \
    X(CompareInteger) X(Logic) X(Index) X(Element) X(ElementAddress) X(StoreAt) X(ExitFor) X(ExitDo) X(Return)       \
    X(EndFunction) X(Selector) X(SelectEqual) X(SelectRange) X(SetLine) X(Choose) X(LoadString) X(StringLiteral)     \
    X(StringOperator) X(StoreString) X(ContinueFor) X(Function) X(Local) X(DefaultCheck) X(SpliceCommand)            \
    X(SpliceFunction) X(LoadAt) X(AddFloatUnchecked) X(AppendString) X(LocalValue) X(LocalSet) X(Static)            \
    X(CallFunctionText) X(AddIntegerConstant) X(SubtractIntegerConstant) X(MultiplyIntegerConstant)                  \
    X(IntegerOperatorConstant) X(AddFloatConstant) X(SubtractFloatConstant) X(MultiplyFloatConstant)                 \
    X(FloatOperatorConstant) X(CompareJumpInteger) X(CompareJumpIntegerConstant) X(CompareJumpFloat)                 \
    X(CompareJumpFloatConstant) X(LoadSlot) X(StoreAtHeld) X(CallSubText) X(Gosub)
#define STREAM_FUSED_OPERATIONS(X)                                                                                    \
    X(LoadLoad) X(StoreEnd) X(StoreAtEnd) X(LoadElement) X(LoadElementAddress) X(IndexElement)                       \
    X(IndexElementAddress) X(LoadAddFloat) X(LoadSubtractFloat) X(LoadMultiplyFloat) X(LoadAddInteger)               \
    X(LoadSubtractInteger) X(LoadMultiplyInteger) X(LoadIndex) X(LoadAddIntegerConstant)                            \
    X(LoadSubtractIntegerConstant) X(LoadMultiplyIntegerConstant) X(LoadIntegerOperatorConstant) X(LoadElement2)     \
    X(LoadElementAddress2) X(IndexElement2) X(IndexElementAddress2) X(LoadLoadElement2) X(LoadLoadElementAddress2)    \
    X(DivideFloat) X(DivideFloatConstant)            \
    X(MultiplyAddFloat) X(MultiplySubtractFloat) X(LoadLoadMultiplyFloat) X(LoadLoadMultiplyAddFloat)                \
    X(LoadLoadMultiplySubtractFloat) X(ConstantStoreEnd) X(ConstantStoreAtEnd) X(ModConstant)            \
    X(DivideIntegerConstant) X(LoadModConstant) X(LoadDivideIntegerConstant)
// The comparisons that jump, each with its relation built in.
#define STREAM_RELATIONS(X, form) X(form, Less) X(form, LessOrEqual) X(form, Greater) X(form, GreaterOrEqual)    \
    X(form, Equal) X(form, NotEqual)
#define STREAM_COMPARISONS(X)                                                                                         \
    STREAM_RELATIONS(X, CompareInteger) STREAM_RELATIONS(X, CompareFloat)                                             \
    STREAM_RELATIONS(X, CompareIntegerConstant) STREAM_RELATIONS(X, CompareFloatConstant)                             \
    STREAM_RELATIONS(X, LoadCompareIntegerConstant)                                                                   \
    STREAM_RELATIONS(X, CompareJumpInteger) STREAM_RELATIONS(X, CompareJumpIntegerConstant)                           \
    STREAM_RELATIONS(X, CompareJumpFloat) STREAM_RELATIONS(X, CompareJumpFloatConstant)                               \
    STREAM_RELATIONS(X, LoadCompareJumpIntegerConstant)                                                               \
    STREAM_RELATIONS(X, LoadLoadCompareInteger) STREAM_RELATIONS(X, LoadLoadCompareJumpInteger)

inline Slot ValueAt(const void* address)
{
    Slot value;
    std::memcpy(&value, address, sizeof value);
    return value;
}

// The operand of an operation word.
constexpr uint8_t Operand(uint16_t word)
{
    return static_cast<uint8_t>(word >> 8);
}

} // namespace fw::stream
