// FOR and DO loops. A loop finds its end when it starts; NEXT and LOOP are matched by their position alone.

#include <algorithm>
#include <cstring>

#include "common/text/ascii.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/kept_expressions.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/position_cache.h"
#include "firmware/interpreter/symbol_binding.h"
#include "firmware/interpreter/variables.h"
#include "firmware/interpreter/program/block_search.h"
#include "firmware/interpreter/loop_stacks.h"
#include "firmware/system/boot/prompt.h"
#include "firmware/system/boot/stack_check.h"
#include "firmware/system/profiler/profiler.h"

namespace fw {
namespace {

[[gnu::noinline]] LoopNumber EvaluateLoopNumber(Text text, int type)
{
    return type == kTypeInteger ? LoopNumber{.i = getinteger(text)} : LoopNumber{.f = getnumber(text)};
}

bool IsTestKeyword(uint8_t c)
{
    return c == tokenWHILE || c == tokenUNTIL;
}

bool TestHolds(Text test, bool until)
{
    return evaluate(test).IsTrue() != until;
}

// A test that the fast form below does not take, such as one of two variables or of three operands (`n% < m%`,
// `x% MOD 7 <> 0`), where it is a short form of numbers and numeric scalars that ends its statement: kept for the
// place of its text and run without the evaluator's look for its kept form, each variable found through its binding
// at every run, as an IF's condition runs. A loop whose test has one notes it (FastTest::State::Short), so that the
// others look for none at each turn. A place whose test is none such keeps a form of no steps.
constinit PositionCache<kept_expressions::NamedForm, kLargerChip ? 256 : 32, 2> short_tests;

[[gnu::noinline]] bool KeepShortTest(Text test, bool until, bool& has_short)
{
    const bool holds = TestHolds(test, until);
    kept_expressions::NamedForm form = kept_expressions::TakeNamedForm(test);
    if (form.count != 0 && !AtStatementEnd(test + form.end))
        form.count = 0;
    short_tests.Keep(test, form);
    has_short = form.count != 0;
    return holds;
}

[[gnu::noinline]] bool RunShortTest(Text test, kept_expressions::NamedForm& form, bool until)
{
    const Value value = kept_expressions::RunNamedForm(test, form);
    if (value.type == 0)
        return TestHolds(test, until);
    return value.IsTrue() != until;
}

// The test at `test`, from its short form where the place has one, which its first run keeps; `has_short` tells
// whether it has one.
bool KeptTestHolds(Text test, bool until, bool& has_short)
{
    kept_expressions::NamedForm* const form = g_option_profiling ? nullptr : short_tests.Find(test);
    has_short = form && form->count != 0;
    if (has_short) [[likely]]
        return RunShortTest(test, *form, until);
    // The profiler counts the lookups of the test's variables.
    if (!form && !g_option_profiling)
        return KeepShortTest(test, until, has_short);
    return TestHolds(test, until);
}

bool KeptTestHolds(Text test, bool until)
{
    bool has_short;
    return KeptTestHolds(test, until, has_short);
}

// A loop's fast form that is Unusable becomes Short where its test has a short form.
void NoteShortTest(FastTest& fast, bool has_short)
{
    if (fast.state == FastTest::State::Unusable && has_short)
        fast.state = FastTest::State::Short;
}

const ForStackEntry& InnermostFor()
{
    if (g_forindex == 0)
        error("No FOR loop is in effect");
    return g_forstack[g_forindex - 1];
}

const DoStackEntry& InnermostDo()
{
    if (g_doindex == 0)
        error("No DO loop is in effect");
    return g_dostack[g_doindex - 1];
}

// A test's fast form, kept for the place of its text while the variables that its name can mean (and the type of a
// name without a suffix) stay the same, so that a loop entered again finds its variable without a search.
struct KeptTest {
    uint64_t found; // the BindingGeneration that the variable was found in
    int default_type;
    FastTest fast;
};

constinit PositionCache<KeptTest, 32, 2> kept_tests;

FastTest DoFastTest(Text test, bool until)
{
    // The profiler counts the search of the variable.
    const uint64_t generation = !g_option_profiling && KeptAtThisLevel() ? BindingGeneration() : 0;
    if (generation != 0) {
        if (const KeptTest* known = kept_tests.Find(test);
            known && known->found == generation && known->default_type == DefaultType)
            return known->fast;
    }
    const FastTest fast = DoFastCompile(test, until);
    if (generation != 0)
        kept_tests.Keep(test, {.found = generation, .default_type = DefaultType, .fast = fast});
    return fast;
}

// What a DO statement finds when it starts, kept for the place of its arguments while the variables that its test's
// name can mean (and the type of a name without a suffix) stay the same, as a kept test is: its LOOP and where that
// statement ends, its test, and the test's fast form as DoFastTest gives it, before a short form is noted. A loop
// entered again, as an inner one is at every turn of the outer loop, then neither looks for its keyword nor for its
// LOOP, and a test of one variable and a number is worked out at once from the fast form, as LOOP works it out.
struct KeptDo {
    uint64_t found; // the BindingGeneration, never 0
    int default_type;
    Text cond;
    Text loop_stmt;
    Text loop_end;
    bool is_until;
    FastTest fast;
};

constinit PositionCache<KeptDo, kLargerChip ? 64 : 16, 2> kept_dos;

// Whether the loop goes round again; `cmdline` is the text of its LOOP statement.
bool LoopRepeats(DoStackEntry& loop)
{
    if (loop.fast.state == FastTest::State::NotTried) {
        loop.fast.state = FastTest::State::Unusable;
        if (IsTestKeyword(*cmdline)) {
            loop.fast = DoFastTest(cmdline + 1, *cmdline == tokenUNTIL);
            if (loop.fast.state == FastTest::State::Unusable) {
                bool has_short;
                const bool holds = KeptTestHolds(cmdline + 1, *cmdline == tokenUNTIL, has_short);
                NoteShortTest(loop.fast, has_short);
                return holds;
            }
        }
    }
    if (loop.fast.state == FastTest::State::Compiled)
        return loop.fast.Repeats();

    if (IsTestKeyword(*cmdline)) {
        const bool until = *cmdline == tokenUNTIL;
        return loop.fast.state == FastTest::State::Short ? KeptTestHolds(cmdline + 1, until)
                                                         : TestHolds(cmdline + 1, until);
    }
    if (!loop.cond && IsToken(*cmdline))
        SyntaxError();
    if (*cmdline)
        checkend(cmdline);
    if (loop.fast.state == FastTest::State::Short)
        return KeptTestHolds(loop.cond, loop.is_until);
    return !loop.cond || TestHolds(loop.cond, loop.is_until);
}

// CONTINUE, at the prompt
void ResumeProgram()
{
    checkend(cmdline);
    if (CurrentLinePtr)
        StandardError(Err::InvalidInProgram);
    if (!InProgramMemory(ContinuePoint) && !InLibrary(ContinuePoint))
        error("Cannot continue");
    g_LocalIndex = ContinueLocalIndex;
    nextstmt = ContinuePoint;
    CurrentLinePtr = LineOf(ContinuePoint);
}

// The parts of a FOR statement as makeargs cuts them: copies of the variable, the start, the limit and the step, each
// ended by a zero. A short statement's are kept for its place, so that a loop that starts again cuts nothing.
class ForParts {
public:
    // Copies the parts, if they fit.
    bool Fill(const ArgumentItems& items, bool has_step)
    {
        size_t used = 0;
        for (const int item : {0, 2, 4, 6}) {
            if (item == 6 && !has_step)
                break;
            const size_t length = std::strlen(AsChars(items[item])) + 1;
            if (used + length > sizeof bytes_)
                return false;
            starts_[item / 2] = static_cast<uint8_t>(used);
            std::memcpy(bytes_ + used, items[item], length);
            used += length;
        }
        has_step_ = has_step;
        return true;
    }

    Text part(int part) const { return bytes_ + starts_[part]; }
    Text variable() const { return bytes_; }
    Text start() const { return part(1); }
    Text limit() const { return part(2); }
    Text step() const { return has_step_ ? part(3) : nullptr; }

private:
    uint8_t bytes_[60];
    uint8_t starts_[4];
    bool has_step_;
};

// A statement's parts, and where the variable is a scalar's name alone and each of the start, the limit and the step
// is a number, such a name, or two of them joined by an operator, what each name means: its binding, and its slot's
// type as last seen. Then at any level, at every depth of a recursion too, the variable is found and the values are
// read through the bindings, without the search or the evaluator; as nothing of such a statement runs code, its parts
// are read where they are kept.
class KeptFor {
public:
    KeptFor() = default;
    explicit KeptFor(const ForParts& parts) : parts_(parts), tried_(false), named_(false), named_default_(0) {}

    const ForParts& parts() const { return parts_; }
    bool tried() const { return tried_; }
    bool named() const { return named_; }

    // Once the statement has run from the copies: its parts' names and numbers taken, where all of them are such.
    void TakeNames()
    {
        tried_ = true;
        if (g_KeptFactsOff)
            return;
        Text p = SkipSpaces(parts_.variable());
        if (!IsSymbolReference(*p) || !TakeOperand(parts_.variable(), p, operands_[0][0]) || *p != 0)
            return;
        for (int part = 1; part < (parts_.step() ? 4 : 3); ++part) {
            if (!TakePart(parts_.part(part), operands_[part]))
                return;
        }
        named_default_ = static_cast<uint8_t>(DefaultType);
        named_ = true;
    }

    // The loop variable's slot, found through its binding, or null where the search must find it.
    VarSlot* NamedVariable()
    {
        if (named_default_ != DefaultType) [[unlikely]] {
            named_default_ = static_cast<uint8_t>(DefaultType);
            for (auto& operands : operands_)
                operands[0].slot_type = operands[1].slot_type = 0;
        }
        kept_expressions::Step& step = operands_[0][0];
        const int index = BoundSlotIndex(SymBindings[step.canon]);
        if (index == kNoSlot)
            return nullptr;
        VarSlot* const slot = g_slotrec[index];
        if (((slot->type ^ step.slot_type) & ~kTypeReference) != 0 || step.slot_type == 0 || slot->IsArray())
            [[unlikely]] {
            if (!kept_expressions::NamesNumericScalar(parts_.variable() + step.offset, slot))
                return nullptr;
            step.slot_type = static_cast<uint8_t>(slot->type & ~kTypeReference);
        }
        return slot;
    }

    // The start (1), the limit (2) or the step (3), converted to `type` as the evaluator converts it.
    [[gnu::always_inline]] LoopNumber Value(int part, int type)
    {
        kept_expressions::Step* const steps = operands_[part];
        const Text text = parts_.part(part);
        fw::Value value = Operand(text, steps[0]);
        if (value.type != 0 && steps[1].token != 0) {
            const fw::Value right = Operand(text, steps[1]);
            value = right.type == 0 ? right : ApplyOperator(static_cast<Operator>(steps[1].token), value, right);
        }
        if (value.type == 0) [[unlikely]]
            return EvaluateLoopNumber(text, type);
        if (value.type != type)
            value = type == kTypeInteger ? fw::Value::Integer(value.AsInteger()) : fw::Value::Float(value.AsFloat());
        return LoopNumber{.i = value.i};
    }

private:
    // A number, or a scalar's name that the binding cache knows, at `p`, with `p` moved behind it and its spaces.
    static bool TakeOperand(Text start, Text& p, kept_expressions::Step& step)
    {
        if (!kept_expressions::TakePlainOperand(start, p, step))
            return false;
        p = SkipSpaces(p);
        return true;
    }

    // An operand alone, a number negated as the evaluator negates it, or two operands and a binary operator.
    static bool TakePart(Text text, kept_expressions::Step* steps)
    {
        Text p = SkipSpaces(text);
        steps[1] = {};
        if (*p == TokenOf(Operator::Subtract) && (common::IsDigit(p[1]) || p[1] == '.')) {
            ++p;
            if (!TakeOperand(text, p, steps[0]) || *p != 0)
                return false;
            const fw::Value value = steps[0].Operand();
            steps[0].number =
                (value.IsFloat() ? fw::Value::Float(-value.f) : fw::Value::Integer(-value.AsInteger())).i;
            return true;
        }
        if (!TakeOperand(text, p, steps[0]))
            return false;
        if (*p == 0)
            return true;
        const uint8_t token = *p;
        if (!IsOperator(token) || token == TokenOf(Operator::Not) || token == TokenOf(Operator::Inv))
            return false;
        p = SkipSpaces(p + 1);
        if (!TakeOperand(text, p, steps[1]) || *p != 0)
            return false;
        steps[1].token = token;
        return true;
    }

    [[gnu::always_inline]] static fw::Value Operand(Text text, kept_expressions::Step& step)
    {
        if (step.offset == kept_expressions::kNumber)
            return step.Operand();
        const int64_t* const data = kept_expressions::NamedValue(text, step);
        return {.i = data ? *data : 0, .type = static_cast<uint8_t>(data ? step.slot_type & kValueTypeMask : 0)};
    }

    ForParts parts_;
    bool tried_;
    bool named_;
    uint8_t named_default_;
    kept_expressions::Step operands_[4][2]; // the variable's, the start's, the limit's and the step's
};

constinit PositionCache<KeptFor, 32> for_parts;

ArgumentItems SplitFor(Text arguments)
{
    const ArgumentItems items = makeargs(arguments, 7, {tokenEQUAL, tokenTO, tokenSTEP});
    if ((items.count() != 5 && items.count() != 7) || *items[1] != tokenEQUAL || *items[3] != tokenTO)
        error("FOR with misplaced = or TO");
    if (items.count() == 7 && *items[5] != tokenSTEP)
        SyntaxError();
    return items;
}

// The loop, begun once its variable has been given its start and the limit and the step are worked out.
void EnterFor(ForStackEntry& loop, Text variable_text)
{
    loop.loop_start = nextstmt + 1;
    loop.next_stmt = ForFindNext(nextstmt, variable_text);
    if (!loop.next_stmt)
        error("No matching NEXT");

    if (loop.InRange())
        g_forstack[g_forindex++] = loop;
    else
        nextstmt = StatementEnd(loop.next_stmt);
}

ForStackEntry LoopOf(const Variable& variable)
{
    ForStackEntry loop;
    loop.var_ptr = static_cast<LoopNumber*>(variable.data);
    loop.var_type = variable.type;
    loop.level = g_LocalIndex;
    MakeRoomForFor(loop.var_ptr);
    return loop;
}

// `step` is null when the statement has none.
void StartFor(Text variable_text, Text start_text, Text limit_text, Text step_text)
{
    // A FUNCTION in the start, the limit or the step may erase the variable.
    const Variable variable = FindWritable(variable_text);
    ForStackEntry loop = LoopOf(variable);

    const LoopNumber start = EvaluateLoopNumber(start_text, loop.var_type);
    variable.RequireStillHeld();
    *loop.var_ptr = start; // the limit and the step may use it
    loop.limit = EvaluateLoopNumber(limit_text, loop.var_type);
    const LoopNumber one = variable.IsInteger() ? LoopNumber{.i = 1} : LoopNumber{.f = 1};
    loop.step = step_text ? EvaluateLoopNumber(step_text, loop.var_type) : one;
    variable.RequireStillHeld();
    EnterFor(loop, variable_text);
}

// The same for the kept parts of a statement of names and numbers, read where they are kept, as nothing of them runs
// code; false, having done nothing, where the variable is not the one that its binding gives.
bool StartNamedFor(KeptFor& kept)
{
    VarSlot* const slot = g_option_profiling ? nullptr : kept.NamedVariable(); // a profile counts the search
    if (!slot || slot->IsConstant()) [[unlikely]]
        return false;
    Variable variable;
    variable.data = slot->Data();
    variable.slot = slot;
    variable.type = static_cast<uint8_t>(slot->ValueType());
    variable.found_at = g_RetiredStorage;
    ForStackEntry loop = LoopOf(variable);

    *loop.var_ptr = kept.Value(1, loop.var_type); // the limit and the step may use it
    loop.limit = kept.Value(2, loop.var_type);
    const LoopNumber one = variable.IsInteger() ? LoopNumber{.i = 1} : LoopNumber{.f = 1};
    loop.step = kept.parts().step() ? kept.Value(3, loop.var_type) : one;
    EnterFor(loop, kept.parts().variable());
    return true;
}

} // namespace

// FOR variable = start TO limit [STEP step]
void cmd_for()
{
    ForParts parts; // a copy, which a FOR in a FUNCTION of the start or the limit cannot overwrite
    if (KeptFor* const known = for_parts.Find(cmdline)) {
        TestStackOverflow(); // as makeargs does
        if (known->named() && StartNamedFor(*known))
            return;
        if (!known->tried())
            known->TakeNames(); // for its next start
        parts = known->parts();
    } else {
        const ArgumentItems items = SplitFor(cmdline);
        const bool has_step = items.count() == 7;
        if (!parts.Fill(items, has_step))
            return StartFor(items[0], items[2], items[4], has_step ? items[6] : nullptr);
        for_parts.Keep(cmdline, KeptFor(parts));
    }
    StartFor(parts.variable(), parts.start(), parts.limit(), parts.step());
}

// NEXT [variable, ...]
void cmd_next()
{
    for (int index = g_forindex - 1; index >= 0; --index) {
        const ForStackEntry& loop = g_forstack[index];
        if (loop.next_stmt == CmdTokenPtr) {
            // StepForLoops, with its usual case, the loop going round again, costing no call
            if (const Text start = loop.Advance() ? loop.loop_start : LeaveForLoop(index))
                nextstmt = start;
            return;
        }
    }
    error("Cannot find a matching FOR");
}

// DO [WHILE test | UNTIL test]
void cmd_do()
{
    if (cmdtoken != cmdDO) // a statement that begins with WHILE
        StandardError(Err::UnknownCommand);

    MakeRoomForDo(nextstmt);
    DoStackEntry loop{};
    loop.do_stmt = nextstmt;
    loop.level = g_LocalIndex;
    // The profiler counts the search of the test's variable.
    const uint64_t generation = !g_option_profiling && KeptAtThisLevel() ? BindingGeneration() : 0;
    if (generation != 0) {
        if (const KeptDo* const known = kept_dos.Find(cmdline);
            known && known->found == generation && known->default_type == DefaultType) [[likely]] {
            loop.loop_stmt = known->loop_stmt;
            loop.cond = known->cond;
            loop.is_until = known->is_until;
            loop.fast = known->fast;
            if (loop.cond) {
                bool holds;
                if (loop.fast.state == FastTest::State::Compiled) {
                    holds = loop.fast.Repeats();
                } else {
                    bool has_short;
                    holds = KeptTestHolds(loop.cond, loop.is_until, has_short);
                    NoteShortTest(loop.fast, has_short);
                }
                if (!holds) {
                    nextstmt = known->loop_end;
                    return;
                }
            }
            g_dostack[g_doindex++] = loop;
            return;
        }
    }
    loop.loop_stmt = DoFindLoop(nextstmt);
    if (!loop.loop_stmt)
        error("No matching LOOP");

    if (const Text keyword = std::find_if(cmdline, nextstmt, IsTestKeyword); keyword != nextstmt) {
        const uint8_t at_loop = *SkipSpaces(loop.loop_stmt + kCommandTokenSize);
        if (IsTestKeyword(at_loop))
            error(at_loop == tokenWHILE ? "LOOP has a WHILE test" : "LOOP has an UNTIL test");
        loop.cond = keyword + 1;
        loop.is_until = *keyword == tokenUNTIL;
        bool has_short;
        if (!KeptTestHolds(loop.cond, loop.is_until, has_short)) {
            nextstmt = StatementEnd(loop.loop_stmt);
            return;
        }
        loop.fast = DoFastTest(loop.cond, loop.is_until);
        const FastTest found = loop.fast;
        NoteShortTest(loop.fast, has_short);
        // A test that a FUNCTION ran in may have changed what its names mean.
        if (generation != 0 && generation == BindingGeneration())
            kept_dos.Keep(cmdline, {.found = generation, .default_type = DefaultType, .cond = loop.cond,
                                    .loop_stmt = loop.loop_stmt, .loop_end = StatementEnd(loop.loop_stmt),
                                    .is_until = loop.is_until, .fast = found});
    } else if (generation != 0) {
        kept_dos.Keep(cmdline, {.found = generation, .default_type = DefaultType, .cond = nullptr,
                                .loop_stmt = loop.loop_stmt, .loop_end = StatementEnd(loop.loop_stmt),
                                .is_until = false, .fast = loop.fast});
    }
    g_dostack[g_doindex++] = loop;
}

// LOOP [WHILE test | UNTIL test]
void cmd_loop()
{
    for (int index = g_doindex - 1; index >= 0; --index) {
        DoStackEntry& loop = g_dostack[index];
        if (loop.loop_stmt == CmdTokenPtr) {
            if (LoopRepeats(loop))
                nextstmt = loop.do_stmt;
            else
                g_doindex = index;
            return;
        }
    }
    error("LOOP without a matching DO");
}

// EXIT FOR
void cmd_exitfor()
{
    const Text next_stmt = InnermostFor().next_stmt;
    --g_forindex;
    checkend(cmdline);
    nextstmt = StatementEnd(next_stmt);
}

// EXIT [DO]
void cmd_exit()
{
    const Text loop_stmt = InnermostDo().loop_stmt;
    --g_doindex;
    checkend(cmdline);
    nextstmt = StatementEnd(loop_stmt);
}

// CONTINUE [FOR | DO]
void cmd_continue()
{
    if (*cmdline == tokenFOR)
        nextstmt = InnermostFor().next_stmt;
    else if (checkstring(cmdline, "DO"))
        nextstmt = InnermostDo().loop_stmt;
    else
        ResumeProgram();
}

} // namespace fw
