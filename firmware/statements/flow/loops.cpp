// FOR and DO loops. A loop finds its end when it starts; NEXT and LOOP are matched by their position alone.

#include <algorithm>

#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/variables.h"
#include "firmware/statements/flow/block_search.h"
#include "firmware/statements/flow/loop_stacks.h"
#include "firmware/system/boot/prompt.h"

namespace fw {
namespace {

LoopNumber EvaluateLoopNumber(Text text, int type)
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

// Whether the loop goes round again; `cmdline` is the text of its LOOP statement.
bool LoopRepeats(DoStackEntry& loop)
{
    if (loop.fast.state == FastTest::State::NotTried) {
        loop.fast.state = FastTest::State::Unusable;
        if (IsTestKeyword(*cmdline))
            loop.fast = DoFastCompile(cmdline + 1, *cmdline == tokenUNTIL);
    }
    if (loop.fast.state == FastTest::State::Compiled)
        return loop.fast.Repeats();

    if (IsTestKeyword(*cmdline))
        return TestHolds(cmdline + 1, *cmdline == tokenUNTIL);
    if (!loop.cond && IsToken(*cmdline))
        SyntaxError();
    if (*cmdline)
        checkend(cmdline);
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

} // namespace

// FOR variable = start TO limit [STEP step]
void cmd_for()
{
    const ArgumentItems items = makeargs(cmdline, 7, {tokenEQUAL, tokenTO, tokenSTEP});
    if ((items.count() != 5 && items.count() != 7) || *items[1] != tokenEQUAL || *items[3] != tokenTO)
        error("FOR with misplaced = or TO");
    const bool has_step = items.count() == 7;
    if (has_step && *items[5] != tokenSTEP)
        SyntaxError();

    // A FUNCTION in the start, the limit or the step may erase the variable.
    const Variable variable = FindWritable(items[0]);
    ForStackEntry loop;
    loop.var_ptr = static_cast<LoopNumber*>(variable.data);
    loop.var_type = variable.type;
    loop.level = g_LocalIndex;
    MakeRoomForFor(loop.var_ptr);

    const LoopNumber start = EvaluateLoopNumber(items[2], loop.var_type);
    variable.RequireStillHeld();
    *loop.var_ptr = start; // the limit and the step may use it
    loop.limit = EvaluateLoopNumber(items[4], loop.var_type);
    const LoopNumber one = variable.IsInteger() ? LoopNumber{.i = 1} : LoopNumber{.f = 1};
    loop.step = has_step ? EvaluateLoopNumber(items[6], loop.var_type) : one;
    variable.RequireStillHeld();
    loop.loop_start = nextstmt + 1;
    loop.next_stmt = ForFindNext(nextstmt, items[0]);
    if (!loop.next_stmt)
        error("No matching NEXT");

    if (loop.InRange())
        g_forstack[g_forindex++] = loop;
    else
        nextstmt = StatementEnd(loop.next_stmt);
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
    loop.loop_stmt = DoFindLoop(nextstmt);
    if (!loop.loop_stmt)
        error("No matching LOOP");

    if (const Text keyword = std::find_if(cmdline, nextstmt, IsTestKeyword); keyword != nextstmt) {
        const uint8_t at_loop = *SkipSpaces(loop.loop_stmt + kCommandTokenSize);
        if (IsTestKeyword(at_loop))
            error(at_loop == tokenWHILE ? "LOOP has a WHILE test" : "LOOP has an UNTIL test");
        loop.cond = keyword + 1;
        loop.is_until = *keyword == tokenUNTIL;
        if (!TestHolds(loop.cond, loop.is_until)) {
            nextstmt = StatementEnd(loop.loop_stmt);
            return;
        }
        loop.fast = DoFastCompile(loop.cond, loop.is_until);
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
