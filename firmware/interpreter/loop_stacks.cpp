/*
 * Keeps the stacks of running FOR and DO loops and decides at a loop's end whether it goes round
 * again. Entries carry the local level they were started at, and searches for a loop match only
 * entries of the running level. A DO test that merely compares a numeric variable with a literal
 * is compiled into a direct read of the variable's storage. Both stacks therefore hold raw
 * pointers to variables, and the forgetting functions must be told when such a variable or its
 * storage goes away.
 */
#include "firmware/interpreter/loop_stacks.h"

#include <span>

#include "common/text/ascii.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/calls/call_stack.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/run_state.h"
#include "firmware/interpreter/variables.h"

namespace fw {
namespace {

// Closes the gap and keeps the nesting order: removing index 1 of 4 moves entries 2 and 3 down and
// leaves a count of 3.
template <typename Entry>
void RemoveEntry(Entry* stack, int& count, int index)
{
    for (--count; index < count; ++index)
        stack[index] = stack[index + 1];
}

// A loop that was left by a jump and is started again still has its old entry, which is dropped
// here so that repeating this does not fill the stack. The search ends at the first entry of
// another level, so a recursive call cannot remove its caller's loop. On return at least one entry
// is free.
template <typename Entry, typename Predicate>
void MakeRoom(Entry* stack, int& count, const char* too_many, Predicate is_same_loop)
{
    for (int index = count - 1; index >= 0 && stack[index].level == g_LocalIndex; --index) {
        if (is_same_loop(stack[index])) {
            RemoveEntry(stack, count, index);
            return;
        }
    }
    if (count == kMaxLoopDepth)
        error(too_many);
}

template <typename Number>
bool Compare(Operator comparison, Number left, Number right)
{
    // Written so that NaN counts as equal, as in the evaluator.
    const int order = (left > right) - (left < right);
    switch (comparison) {
    case Operator::Less: return order < 0;
    case Operator::Greater: return order > 0;
    case Operator::LessOrEqual: return order <= 0;
    case Operator::GreaterOrEqual: return order >= 0;
    case Operator::Equal: return order == 0;
    default: return order != 0;
    }
}

// The comparison that holds with its operands exchanged.
Operator Mirrored(Operator comparison)
{
    switch (comparison) {
    case Operator::Less: return Operator::Greater;
    case Operator::Greater: return Operator::Less;
    case Operator::LessOrEqual: return Operator::GreaterOrEqual;
    case Operator::GreaterOrEqual: return Operator::LessOrEqual;
    default: return comparison;
    }
}

// A leading minus is not accepted, so a test against a negative number is never compiled.
bool StartsLiteral(Text p)
{
    return common::IsDigit(*p) || *p == '.' || *p == '&';
}

// The position behind a name or a numeric literal and its spaces.
Text SkipOperand(Text p)
{
    if (StartsLiteral(p)) {
        getvalue(p);
        return SkipSpaces(p);
    }
    p = SkipName(p);
    return SkipSpaces(p + IsTypeSuffix(*p));
}

} // namespace

ForStackEntry g_forstack[kMaxLoopDepth];
int g_forindex = 0;
DoStackEntry g_dostack[kMaxLoopDepth];
int g_doindex = 0;

// A FOR loop is known by its variable's address, a DO loop by the position of its statement.
void MakeRoomForFor(const LoopNumber* variable)
{
    MakeRoom(g_forstack, g_forindex, "Too many nested FOR loops",
             [&](const ForStackEntry& entry) { return entry.var_ptr == variable; });
}

void MakeRoomForDo(Text do_stmt)
{
    MakeRoom(g_dostack, g_doindex, "Too many nested DO or WHILE loops",
             [&](const DoStackEntry& entry) { return entry.do_stmt == do_stmt; });
}

// Returns where execution goes on: the start of the loop body, or whatever LeaveForLoop finds once
// this loop has run out.
Text StepForLoops(int index)
{
    const ForStackEntry& loop = g_forstack[index];
    return loop.Advance() ? loop.loop_start : LeaveForLoop(index);
}

// One NEXT can close several loops, as in NEXT j, i. When the inner one ends, the nearest outer
// entry with the same NEXT and level is advanced; if that has run out too, it is removed and the
// search goes on outwards. Null means that no loop of this NEXT is left to repeat.
Text LeaveForLoop(int index)
{
    // Copied first, since removing the entry may move another one into its place.
    const Text next_stmt = g_forstack[index].next_stmt;
    do {
        RemoveEntry(g_forstack, g_forindex, index);
        do {
            if (--index < 0)
                return nullptr;
        } while (g_forstack[index].next_stmt != next_stmt || g_forstack[index].level != g_LocalIndex);
    } while (!g_forstack[index].Advance());
    return g_forstack[index].loop_start;
}

// With UNTIL x > 10 and x at 5 the comparison is false, which differs from `until`, so the loop
// repeats; WHILE x > 10 would stop there.
bool FastTest::Repeats() const
{
    if (integer_constant)
        return Compare(comparison, variable->i, constant.i) != until;
    return Compare(comparison, integer_variable ? static_cast<double>(variable->i) : variable->f, constant.f) != until;
}

FastTest DoFastCompile(Text test, bool until)
{
    FastTest fast{};
    // Each early return below hands back this state; only a test that passes every check becomes
    // Compiled.
    fast.state = FastTest::State::Unusable;
    const Text left = SkipSpaces(test);
    const Text comparison = SkipOperand(left);
    if (!IsComparison(*comparison))
        return fast;
    const Text right = SkipSpaces(comparison + 1);
    const bool constant_first = StartsLiteral(left);
    const Text name = constant_first ? right : left;
    Text literal = constant_first ? left : right;
    // The literal must be on one side and the name on the other, with nothing behind them, so x <
    // 5 AND y < 3 is left out.
    if (!StartsName(*name) || !StartsLiteral(literal) || !AtStatementEnd(SkipOperand(right)))
        return fast;

    const Variable variable = FindVariable(name, kMayBeAbsent);
    if (!variable || !variable.IsNumber() || variable.is_member || variable.slot->IsConstant())
        return fast;
    fast.slot = g_VarIndex;
    fast.variable = static_cast<const LoopNumber*>(variable.data);
    fast.integer_variable = variable.IsInteger();

    const Value constant = getvalue(literal);
    // Integers are compared as integers only if both sides are. For i% < 2.5 the constant is kept
    // as a float, and Repeats converts the variable each time.
    fast.integer_constant = fast.integer_variable && constant.IsInteger();
    fast.constant = fast.integer_constant ? LoopNumber{.i = constant.i} : LoopNumber{.f = constant.AsFloat()};
    // The variable is always the left operand in Repeats, so 10 > x is kept as x < 10.
    fast.comparison = constant_first ? Mirrored(Operator{*comparison}) : Operator{*comparison};
    fast.until = until;
    fast.state = FastTest::State::Compiled;
    return fast;
}

// The loop itself stays on the stack; only its direct read of the variable in this slot is given
// up.
void DoFastForget(int slot)
{
    for (DoStackEntry& entry : std::span(g_dostack, g_doindex)) {
        if (entry.fast.state == FastTest::State::Compiled && entry.fast.slot == slot)
            entry.fast.state = FastTest::State::Unusable;
    }
}

// The range excludes `end`. A FOR loop cannot count without its variable and is removed, whereas a
// DO loop merely loses its compiled test.
void ForgetLoopsOver(const void* begin, const void* end)
{
    const auto within = [=](const void* address) { return address >= begin && address < end; };
    // Going downwards, a removal shifts only entries that were already looked at, so none is
    // skipped.
    for (int index = g_forindex - 1; index >= 0; --index) {
        if (within(g_forstack[index].var_ptr))
            RemoveEntry(g_forstack, g_forindex, index);
    }
    for (DoStackEntry& entry : std::span(g_dostack, g_doindex)) {
        if (entry.fast.state == FastTest::State::Compiled && within(entry.fast.variable))
            entry.fast.state = FastTest::State::Unusable;
    }
}

void ClearControlStacks()
{
    g_forindex = 0;
    g_doindex = 0;
    gosubindex = 0;
    DefinedSubFunMem = false;
}

} // namespace fw
