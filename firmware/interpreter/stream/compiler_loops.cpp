// The statement compiler's FOR, DO and LOOP.

#include <array>
#include <cstring>

#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/stream/compiler_parts.h"
#include "firmware/interpreter/program/block_search.h"

namespace fw::stream {
namespace {

// Counts every byte that RBBindK consumes for the variable, suffix included. CompileFor's buffer
// has one byte more, so a 32-byte reference still ends in a zero.
constexpr int kLongestLoopVariable = 32;

} // namespace

// FOR variable = start TO limit [STEP step]
bool CompileFor(RBStmtComp& code, Text statement, Text p)
{
    const Text variable = p;
    // RBBindK moves p past the variable, so the bytes from variable to p are its text. The length
    // test must come before the copy below.
    const Binding counter = RBBindK(code, p, true, false);
    if (counter.index < 0 || p - variable > kLongestLoopVariable)
        return false;
    // ForFindNext matches the NEXT by the variable's text, as FOR does with its argument.
    std::array<uint8_t, kLongestLoopVariable + 1> name{};
    std::memcpy(name.data(), variable, p - variable);
    const Text next = ForFindNext(StatementEnd(statement), name.data());
    p = SkipSpaces(p);
    if (!next || *p++ != tokenEQUAL || !CheckedValue(code, p, counter.type) || *p++ != tokenTO)
        return false;
    // The start value is already on the stack here. Storing it before the limit and step are
    // compiled lets those expressions see the new value: with i = 1 beforehand, FOR i = 5 TO i + 3
    // gets the limit 8.
    code.RBOp(Op::ForPush, counter.index);
    code.RBOp(Op::Store, counter.index, -1);
    if (!CheckedValue(code, p, counter.type))
        return false;
    if (*p == tokenSTEP) {
        ++p;
        if (!CheckedValue(code, p, counter.type))
            return false;
    } else {
        // ForStart takes two values off the stack, so a missing STEP must still push one.
        ConstantOne(code, counter.type);
    }
    if (!AtStatementEnd(p))
        return false;
    code.RBOp(Op::ForStart, counter.index, -2);
    code.RBKey(KeyOf(next));
    code.RBOp(Op::End);
    return true;
}

// DO [WHILE test | UNTIL test]
bool CompileDo(RBStmtComp& code, Text statement, Text p)
{
    const Text loop = DoFindLoop(StatementEnd(statement));
    if (!loop || walk->do_count == kDoTableSize)
        return false;
    // The byte after LOOP shows whether it has a test of its own; a test at both ends is refused.
    const uint8_t at_loop = *SkipSpaces(loop + kCommandTokenSize);
    const bool has_test = *p == tokenWHILE || *p == tokenUNTIL;
    if (!has_test && !AtStatementEnd(p))
        return false;
    if (has_test && (at_loop == tokenWHILE || at_loop == tokenUNTIL))
        return false;
    const Text test = has_test ? p + 1 : nullptr;
    int test_offset = 0;
    // Offset accepts only 0 to 255 bytes from the statement's start; a test further on refuses the
    // statement.
    if (test && !code.Offset(test, test_offset))
        return false;
    code.RBOp(Op::DoPush, test_offset);
    // A bare word following DoPush: 1 for UNTIL, otherwise 0. It is read before p steps over the
    // keyword.
    code.RBOp(static_cast<uint16_t>(*p == tokenUNTIL));
    code.RBKey(KeyOf(loop));
    if (has_test) {
        ++p;
        const int type = Numeric(CheckedExpression(code, p, Op::ShadowCond));
        if (!type || !AtStatementEnd(p))
            return false;
        // The operand is 1 for an integer test, 3 for a float one, and 0 below for none.
        code.RBOp(Op::DoTest, 1 | (type == kTypeFloat ? 2 : 0), -1);
        // Recorded only once the DO has compiled, so that CompileLoop can find it by its LOOP
        // token.
        walk->dos[walk->do_count++] = {loop, test};
    } else {
        code.RBOp(Op::DoTest, 0);
        walk->dos[walk->do_count++] = {loop, nullptr};
    }
    code.RBOp(Op::End);
    return true;
}

// LOOP [WHILE test | UNTIL test]
bool CompileLoop(RBStmtComp& code, Text statement, Text p)
{
    const DoPair* pair = nullptr;
    for (int i = 0; i < walk->do_count; ++i) {
        if (walk->dos[i].loop_token == statement)
            pair = &walk->dos[i];
    }
    // A LOOP whose DO was refused has no pair, and is refused too.
    if (!pair)
        return false;
    code.RBOp(Op::LoopFind);
    if (*p == tokenWHILE || *p == tokenUNTIL) {
        const bool until = *p++ == tokenUNTIL;
        const int type = Numeric(CheckedExpression(code, p, Op::ShadowCond));
        if (!type || !AtStatementEnd(p))
            return false;
        code.RBOp(Op::LoopDecide, (until ? kLoopUntil : 0) | (type == kTypeFloat ? kLoopFloat : 0), -1);
    } else if (!AtStatementEnd(p)) {
        return false;
    } else if (pair->condition) {
        // A copy, because ConditionElsewhere advances the pointer it is given and the pair must
        // keep its own.
        Text test = pair->condition;
        const int type = Numeric(ConditionElsewhere(code, test));
        if (!type)
            return false;
        code.RBOp(Op::LoopDecide, kLoopDoCondition | (type == kTypeFloat ? kLoopFloat : 0), -1);
    } else {
        code.RBOp(Op::LoopDecide, kLoopAlways);
    }
    code.RBOp(Op::End);
    return true;
}

} // namespace fw::stream
