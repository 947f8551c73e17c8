// Statements that move execution within a program: GOTO, GOSUB, ON, CALL, and the starts and ends of routines.

#include "firmware/interpreter/jumps.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "common/text/ascii.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/calls/call_stack.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/line_index.h"
#include "firmware/interpreter/program/position_cache.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/interpreter/tokeniser.h"
#include "firmware/system/boot/prompt.h"
#include "firmware/system/interrupts/interrupts.h"

namespace fw {
namespace {

constexpr const char* kNothingToReturnTo = "Nothing to return to";
constexpr const char* kNoEndDeclaration = "No matching END declaration";
constexpr int kMaxOnItems = 149;

void Gosub(Text target_text)
{
    if (gosubindex >= kMaxCallDepth)
        error("Too many nested GOSUB");
    const Text target = FindJumpTarget(target_text);
    PushCallFrame(nextstmt, nullptr);
    nextstmt = target;
}

// Moves `nextstmt` behind the first `closer`, which must come before any of the `strangers`.
void SkipToCloser(int closer, std::initializer_list<int> strangers)
{
    for (StatementWalker walker(nextstmt); walker.NextCommand();) {
        if (walker.command() == closer) {
            nextstmt = walker.end();
            return;
        }
        if (std::ranges::find(strangers, walker.command()) != strangers.end())
            break;
    }
    error(kNoEndDeclaration);
}

// The target 0 switches an interrupt off.
InterruptRoutine RoutineOrOff(Text text)
{
    return text[0] == '0' && !common::IsDigit(text[1]) ? nullptr : GetIntAddress(text);
}

void Attach(InterruptRoutine& source, InterruptRoutine routine)
{
    source = routine;
    if (routine)
        IntSignal();
}

// ON PS2 target
void OnPs2(Text arguments)
{
    Attach(OnPS2GOSUB, RoutineOrOff(arguments));
}

// ON KEY [code,] target
void OnKey(Text arguments)
{
    const Arguments args(arguments, 2);
    if (args.size() < 2)
        return Attach(OnKeyGOSUB, RoutineOrOff(args[0]));

    keyselect = args.Int(0, 0, 255);
    const InterruptRoutine routine = keyselect == 0 ? nullptr : RoutineOrOff(args[1]);
    if (routine && !KeyInterrupt)
        Keycomplete = false;
    Attach(KeyInterrupt, routine);
}

// ON ERROR ABORT | CLEAR | IGNORE | RESTART | SKIP [count]
void OnError(Text mode)
{
    if (checkstring(mode, "ABORT")) {
        OptionErrorSkip = kOnErrorAbort;
        return;
    }
    ClearLastError();
    if (checkstring(mode, "IGNORE")) {
        OptionErrorSkip = kOnErrorIgnore;
    } else if (checkstring(mode, "RESTART")) {
        OptionErrorSkip = kOnErrorRestart;
    } else if (const Text count = checkstring(mode, "SKIP")) {
        OptionErrorSkip = (AtStatementEnd(count) ? 1 : getint(count, 1, 10000)) + 1; // this statement counts too
        ErrorSkipDepth = ExecDepth;
    } else if (!checkstring(mode, "CLEAR")) {
        SyntaxError();
    }
}

void GoTo(bool gosub, Text target_text)
{
    if (gosub)
        Gosub(target_text);
    else
        nextstmt = FindJumpTarget(target_text);
}

// The list of an ON ... GOTO or GOSUB as its first run at a place of the program found it, so that it runs again from
// the program's own text: the selector is read there, and the target that it selects is found as GOTO finds its own.
struct OnList {
    static constexpr int kMaxTargets = 16;
    uint8_t keyword; // where the GOTO or GOSUB stands, from the start of the arguments; the targets likewise
    uint8_t count;
    uint8_t targets[kMaxTargets];
};
constinit PositionCache<OnList, 64> on_lists;

void KeepOnList(Text arguments)
{
    constexpr int kMaxItems = 2 * OnList::kMaxTargets + 1;
    std::array<Text, kMaxItems> starts;
    const int count = FindItemStarts(arguments, starts, {tokenGOTO, tokenGOSUB, ','});
    if (count < 3 || starts[count - 1] - arguments > UINT8_MAX)
        return;
    OnList list{.keyword = static_cast<uint8_t>(starts[1] - arguments), .count = static_cast<uint8_t>(count / 2)};
    for (int i = 0; i < list.count; ++i)
        list.targets[i] = static_cast<uint8_t>(starts[2 * i + 2] - arguments);
    on_lists.Keep(arguments, list);
}

void RunOnList(const OnList& list, Text arguments)
{
    Text p = arguments;
    const int64_t selector = EvaluatePrefix(p, kTypeInteger).i;
    if (p != arguments + list.keyword)
        error("Expression syntax");
    if (selector < 0 || selector > 255)
        StandardError(Err::OutOfRange, selector, 0, 255);
    if (selector == 0 || selector > list.count)
        return;
    GoTo(*p == tokenGOSUB, arguments + list.targets[selector - 1]);
}

// ON selector GOTO | GOSUB target, ...; `written` is the statement as the program holds it.
void OnSelector(Text written)
{
    const ArgumentItems items = makeargs(cmdline, kMaxOnItems, {tokenGOTO, tokenGOSUB, ','});
    if (items.count() < 3 || items.count() % 2 == 0 || *items[1] == ',')
        SyntaxError();
    const int item = 2 * getint(items[0], 0, 255);
    KeepOnList(written);
    if (item == 0 || item >= items.count())
        return;
    GoTo(*items[1] == tokenGOSUB, items[item]);
}

} // namespace

// GOTO target
void cmd_goto()
{
    CurrentLinePtr = nextstmt = FindJumpTarget(cmdline);
}

// GOSUB target
void cmd_gosub()
{
    Gosub(cmdline);
    IgnorePIN = false;
    CurrentLinePtr = nextstmt;
}

// RETURN, END SUB and EXIT SUB
void cmd_return()
{
    if (*cmdline)
        checkend(cmdline);
    if (gosubindex == 0 || !gosubstack[gosubindex - 1])
        error(kNothingToReturnTo);
    PopReturnFrame();
    nextstmt = gosubstack[gosubindex];
    CurrentLinePtr = errorstack[gosubindex];
}

// END FUNCTION and EXIT FUNCTION end the statement loop that runs the body; its caller pops the frame.
void cmd_endfun()
{
    if (*cmdline)
        checkend(cmdline);
    if (gosubindex == 0 || gosubstack[gosubindex - 1])
        error(kNothingToReturnTo);
    nextstmt = kEmptyText;
}

bool OnListKept(Text arguments)
{
    return on_lists.Find(arguments) != nullptr;
}

// It sees the program's symbol references: a list that ran before runs from them, anything else from their spelling.
void cmd_on()
{
    const Text written = cmdline;
    if (const OnList* const list = on_lists.Find(written))
        return RunOnList(*list, written);
    cmdline = SymExpandStatement(written);
    static constexpr Subcommand kForms[] = {{"PS2", OnPs2}, {"KEY", OnKey}, {"ERROR", OnError}};
    if (!TrySubcommand(cmdline, kForms))
        OnSelector(written);
}

// A SUB or FUNCTION that the program runs into is passed over.
void cmd_subfun()
{
    if (gosubindex > 0)
        error(kNoEndDeclaration);
    SkipToCloser(cmdtoken == cmdSUB ? cmdENDSUB : cmdENDFUNCTION, {cmdSUB, cmdFUN, cmdENDSUB, cmdENDFUNCTION});
}

// /*
void cmd_comment()
{
    SkipToCloser(cmdEndComment, {cmdComment});
}

// */
void cmd_endcomment() {}

// CALL name$ [, argument, ...]
void cmd_call()
{
    Text rest = cmdline;
    const std::string_view name = StringView(evaluate(rest, kTypeString).s);
    if (*rest == ',')
        ++rest;

    uint8_t call[kStringSize + 1 + kLineBufferSize];
    uint8_t* end = std::ranges::copy(name, call).out;
    *end++ = ' ';
    *std::ranges::copy(TextView(rest), end).out = 0;

    const int index = IsNameStart(*SkipSpaces(call)) ? FindSubFun(SkipSpaces(call), false) : -1;
    if (index < 0)
        error("Unknown user subroutine");
    DefinedSub(call, index);
}

} // namespace fw
