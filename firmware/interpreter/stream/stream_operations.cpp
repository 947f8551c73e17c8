#include "firmware/interpreter/stream/stream_operations.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "common/text/ascii.h"
#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/calls/call_stack.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/evaluator.h"
#include "firmware/interpreter/frontend.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/numeric_functions.h"
#include "firmware/interpreter/operators.h"
#include "firmware/interpreter/profile_counts.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/line_index.h"
#include "firmware/interpreter/number_text.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/interpreter/string_functions.h"
#include "firmware/interpreter/stream/stream.h"
#include "firmware/interpreter/variable_access.h"
#include "firmware/interpreter/jumps.h"

namespace fw {
namespace stream {
namespace {

constexpr int kMaxCallArguments = 16;

struct OnTarget {
    Text statement;
    const uint8_t* record;
};
// Two ways to each place, the one found last first, so that two targets whose places meet both stay.
constinit std::array<std::array<OnTarget, 2>, 32> on_targets{};

// Up to the first of `first` and `second`, which it returns: names, numbers, operators and brackets, but no string,
// function or bracket behind a name, which would make an element or a FUNCTION's call. Null where anything else
// stands first.
Text PlainUpTo(Text p, uint8_t first, uint8_t second)
{
    bool named = false; // what stands before is a name
    for (;;) {
        const uint8_t c = *p;
        if (c == first || c == second)
            return p;
        if (IsSymbolReference(c)) {
            p += SymbolReferenceSize(c);
            p += IsTypeSuffix(*p);
            named = true;
        } else if (c == ' ') {
            ++p;
        } else if ((c == '(' && !named) || c == ')' || IsOperator(c) || common::IsDigit(c) || c == '.') {
            ++p;
            named = false;
        } else {
            return nullptr;
        }
    }
}

// IF condition THEN line [ELSE ...] or IF condition GOTO line: whichever way the condition goes, the handler only
// decides where the program goes on, reading no more than the condition. Another statement after THEN, which the
// handler would run from a copy, or a condition that may call a FUNCTION, leaves the IF to the statement loop.
bool LineIf(Text condition)
{
    const Text then = PlainUpTo(condition, tokenTHEN, tokenGOTO);
    return then && common::IsDigit(*SkipSpaces(then + 1));
}

std::array<char, 48> Spelled(Value value)
{
    std::array<char, 48> text{};
    if (value.IsFloat())
        std::snprintf(text.data(), text.size(), "%.17g", value.f);
    else
        std::snprintf(text.data(), text.size(), "%lld", static_cast<long long>(value.i));
    return text;
}

// A FUNCTION called by a later argument may have erased the array of an element passed before it, or given it other
// storage: the element is then no more, as the text finds it. The FUNCTION's records are over, and its caller has bound
// each array again where it changed.
[[gnu::noinline, gnu::cold]] void RequireElementsHeld(const CompiledArguments& arguments)
{
    const auto* values = static_cast<const Slot*>(arguments.words);
    VarSlot* const* array = arguments.arrays;
    for (int i = 0; i < arguments.count; ++i) {
        if ((arguments.elements >> i & 1) && !StillHolds(**array++, values[i].s))
            error("The variable no longer exists");
    }
}

// The arguments of a call, worked out by the code: the bits of the words after the routine word say which are floats,
// which are the slots of variables passed as themselves and which the addresses of elements, each of the array of the
// binding named by the low byte of the words that follow, which are looked up into `arrays`.
CompiledArguments ArgumentsOf(const uint8_t* words, const Slot* values, int count, void* const* bound,
                              std::array<VarSlot*, kMaxCallArguments>& arrays)
{
    static_assert(sizeof(Slot) == sizeof(uint64_t));
    const CompiledArguments arguments{.words = values,
                                      .count = count,
                                      .floats = Read<uint16_t>(words + 2),
                                      .references = Read<uint16_t>(words + 4),
                                      .elements = Read<uint16_t>(words + 6),
                                      .arrays = arrays.data()};
    if (arguments.elements != 0) [[unlikely]] {
        const uint8_t* array = words + 8;
        for (int i = 0; i < std::popcount(arguments.elements); ++i, array += 2)
            arrays[i] = static_cast<VarSlot*>(bound[*array]);
        if (Read<uint16_t>(words + 8) & kCallHeldElements) [[unlikely]]
            RequireElementsHeld(arguments);
    }
    return arguments;
}

// The routine word of a call: the routine's place, and whether a parameter takes the default type. That was checked
// before the statement began, so a FUNCTION called before this one must have changed it.
int CalledRoutine(uint16_t routine)
{
    if ((routine & kCallTakesDefault) && RBDefaultBad())
        error("OPTION DEFAULT changed by a FUNCTION in this statement");
    return routine & ~kCallTakesDefault;
}

} // namespace

void RBShadow(Text text, Value compiled)
{
    Text p = text;
    // A number as the compiled code has it: VAL, for one, gives the type of the variable that it is assigned to.
    const Value expected = EvaluatePrefix(p, compiled.IsString() ? kTypeAny : compiled.type);
    if (compiled.IsString() && expected.IsString()) {
        if (StringView(expected.s) != StringView(compiled.s))
            error("SHADOW: compiled $, text $", StringView(compiled.s), StringView(expected.s));
        return;
    }
    if (expected.type != compiled.type || expected.i != compiled.i)
        error("SHADOW: compiled $, text $", Spelled(compiled).data(), Spelled(expected).data());
}

void RBShadowCond(Text text, Value compiled)
{
    Text p = text;
    const bool expected = EvaluatePrefix(p).IsTrue();
    const bool truth = compiled.IsTrue();
    if (expected != truth)
        error("SHADOW: IF compiled %, text %", int(truth), int(expected));
}

namespace {

// RBCallFun's way for a call that passes an element as itself, or whose parameter takes the default type: apart, so that
// the common way takes no frame of its own.
[[gnu::noinline]] Value CallFunFully(const uint8_t* words, const Slot* values, int count, void* const* bound)
{
    const int function = CalledRoutine(Read<uint16_t>(words));
    if (Read<uint16_t>(words + 6) == 0)
        return DefinedFunFrom(words, function, values, count, Read<uint32_t>(words + 2));
    std::array<VarSlot*, kMaxCallArguments> arrays;
    return DefinedFunWith(function, ArgumentsOf(words, values, count, bound, arrays));
}

} // namespace

Value RBCallFun(const uint8_t* words, const Slot* values, int count, void* const* bound)
{
    // The routine word, with no parameter of the default type, and no element passed as itself: the words of floats
    // and references follow.
    const uint16_t routine = Read<uint16_t>(words);
    if ((routine & kCallTakesDefault) == 0 && Read<uint16_t>(words + 6) == 0) [[likely]]
        return DefinedFunFrom(words, routine, values, count, Read<uint32_t>(words + 2));
    return CallFunFully(words, values, count, bound);
}

namespace {

// RBCallSub's way, as RBCallFun's.
[[gnu::noinline]] void CallSubFully(Text call, const uint8_t* words, const Slot* values, int count, void* const* bound)
{
    const int sub = CalledRoutine(Read<uint16_t>(words));
    if (Read<uint16_t>(words + 6) == 0)
        return DefinedSubFrom(call, words, sub, values, count, Read<uint32_t>(words + 2));
    std::array<VarSlot*, kMaxCallArguments> arrays;
    DefinedSubWith(call, sub, ArgumentsOf(words, values, count, bound, arrays));
}

} // namespace

void RBCallSub(Text call, const uint8_t* words, const Slot* values, int count, void* const* bound)
{
    const uint16_t routine = Read<uint16_t>(words);
    if ((routine & kCallTakesDefault) == 0 && Read<uint16_t>(words + 6) == 0) [[likely]]
        return DefinedSubFrom(call, words, routine, values, count, Read<uint32_t>(words + 2));
    CallSubFully(call, words, values, count, bound);
}

void RBCallSubText(Text call, int sub)
{
    cmdline = call;
    CountUserCommand(sub);
    DefinedSub(call, sub);
}

// A scalar that the statement writes stays where the record found it unless the FUNCTION erased it: an erased global's
// record waits for the end of the statement, so one made again under its name lies elsewhere, where the value would
// go to a variable that the statement did not find. (An element's store sees to its array itself: StoreAtHeld.)
void RBRebind(RecordCache& record)
{
    std::array<void*, kMaxBindings> found;
    const int count = record.binding_count;
    std::copy_n(record.bound.begin(), count, found.begin());
    if (!ResolveAll(record, true))
        error("A FUNCTION changed a variable of this statement");
    for (int i = 0; i < count; ++i) {
        const uint8_t* const entry = record.entries + 4 * i;
        const bool scalar_written = (Read<uint16_t>(entry) & kSymbolWritten) && !(Read<uint16_t>(entry + 2) & kUseArray);
        if (scalar_written && found[i] && found[i] != record.bound[i])
            error("A FUNCTION changed a variable of this statement");
    }
}

Slot RBFn(Function function, Slot x)
{
    switch (function) {
    case Function::Sin: return {.f = FnSin(x.f)};
    case Function::Cos: return {.f = FnCos(x.f)};
    case Function::Tan: return {.f = FnTan(x.f)};
    case Function::Atn: return {.f = FnAtn(x.f)};
    case Function::Sqr: return {.f = FnSqr(x.f)};
    case Function::Exp: return {.f = FnExp(x.f)};
    case Function::Log: return {.f = FnLog(x.f)};
    case Function::Deg: return {.f = FnDeg(x.f)};
    case Function::Rad: return {.f = FnRad(x.f)};
    case Function::Int: return {.i = FnInt(x.f)};
    case Function::Fix: return {.i = FnFix(x.f)};
    case Function::AbsFloat: return {.f = std::fabs(x.f)};
    case Function::AbsInteger: return {.i = FnAbsI(x.i)};
    case Function::Rnd: return {.f = RndVal()};
    default: return {.i = FnSgnF(x.f)};
    }
}

constinit const Slot* RBSplice = nullptr;

namespace {

constexpr uint8_t kTokenAsc = GetTokenValue("Asc(");
constexpr uint8_t kTokenLen = GetTokenValue("Len(");
constexpr uint8_t kTokenChr = GetTokenValue("Chr$(");
constexpr uint8_t kTokenSpace = GetTokenValue("Space$(");
constexpr uint8_t kTokenStr = GetTokenValue("Str$(");
constexpr uint8_t kTokenMid = GetTokenValue("Mid$(");
constexpr uint8_t kTokenInstr = GetTokenValue("Instr(");
constexpr uint8_t kTokenSChange = GetTokenValue("SChange$(");

// The texts of the calls that the executor works out itself: '#' a placeholder's mark, then its letter, which says its
// place and its type; a number's capital letter stands for a float's small one too, which is read as the handler reads
// it. A text of any other form stays with the handler.
struct DirectForm {
    uint8_t token;
    std::string_view text;
};
constexpr DirectForm kDirectForms[] = {
    {kTokenAsc, "#0"},      {kTokenLen, "#0"},         {kTokenChr, "#A"},         {kTokenSpace, "#A"},
    {kTokenStr, "#A"},      {kTokenMid, "#0,#B"},      {kTokenMid, "#0,#B,#C"},   {kTokenInstr, "#0,#1"},
    {kTokenInstr, "#A,#1,#2"}, {kTokenSChange, "E,#0,#B"}, {kTokenSChange, "R,#0,#B"}, {kTokenSChange, "L,#0"},
    {kTokenSChange, "U,#0"},
};

bool TextIs(Text text, std::string_view form)
{
    for (size_t at = 0; at < form.size(); ++at, ++text) {
        const auto c = static_cast<uint8_t>(form[at]);
        const bool number = at > 0 && form[at - 1] == '#' && c >= 'A';
        if (form[at] == '#' ? *text != kSpliceMark : *text != c && !(number && *text == c + ('a' - 'A')))
            return false;
    }
    return *text == 0;
}

// The number whose placeholder's letter is at `letter`, as the handler reads an integer; then checked as getint checks
// what it read.
int64_t IntegerOf(Text letter, Slot value)
{
    return *letter >= 'a' ? Value::Float(value.f).AsInteger() : value.i;
}

int64_t InRange(int64_t value, int64_t minimum, int64_t maximum)
{
    if (value < minimum || value > maximum)
        StandardError(Err::OutOfRange, value, minimum, maximum);
    return value;
}

// Each case does what the function's handler does with the same values, in the same order.
Slot RBStringFunction(uint8_t token, Text text, const Slot* values)
{
    switch (token) {
    case kTokenAsc: return {.i = values[0].s[0] == 0 ? 0 : values[0].s[1]};
    case kTokenLen: return {.i = values[0].s[0]};
    case kTokenChr: {
        const int code = static_cast<int>(InRange(IntegerOf(text + 1, values[0]), 0, UINT8_MAX));
        return {.s = StrChar(NewTempString(), code)};
    }
    case kTokenSpace: {
        const int count = static_cast<int>(InRange(IntegerOf(text + 1, values[0]), 0, kMaxStringLength));
        return {.s = StrFill(NewTempString(), ' ', count)};
    }
    case kTokenStr: {
        const Value number = text[1] == 'A' ? Value::Integer(values[0].i) : Value::Float(values[0].f);
        return {.s = StrFormat(NewTempString(), number, 0, kGeneralForm, ' ')};
    }
    case kTokenMid: {
        const int start = static_cast<int>(InRange(IntegerOf(text + 4, values[1]), 1, kMaxStringLength));
        const int count =
            text[5] ? static_cast<int>(InRange(IntegerOf(text + 7, values[2]), 0, kMaxStringLength)) : kMaxStringLength;
        return {.s = StrMid(NewTempString(), values[0].s, start, count)};
    }
    case kTokenInstr: {
        if (text[1] == '0')
            return {.i = StrInstr(values[0].s, values[1].s, 0)};
        const int64_t start = IntegerOf(text + 1, values[0]);
        if (start < 0 || start > kMaxStringLength)
            StandardError(Err::OutOfRange, start, 0, kMaxStringLength);
        return {.i = StrInstr(values[1].s, values[2].s, std::max(0, static_cast<int>(start) - 1))};
    }
    default: { // SCHANGE$
        const char form = static_cast<char>(text[0]);
        if (form == 'L' || form == 'U')
            return {.s = StrCase(NewTempString(), values[0].s, form == 'U')};
        const int count = static_cast<int>(InRange(IntegerOf(text + 6, values[1]), 0, kMaxStringLength));
        uint8_t* const result = NewTempString();
        return {.s = form == 'E' ? StrLeft(result, values[0].s, count) : StrRight(result, values[0].s, count)};
    }
    }
}

} // namespace

bool DirectStringFunction(const uint16_t* words, int left)
{
    if (left < 3)
        return false;
    const uint8_t token = static_cast<uint8_t>(words[1] >> 8);
    const Text text = reinterpret_cast<Text>(words + 2);
    return std::ranges::any_of(kDirectForms, [&](const DirectForm& form) {
        return form.token == token && static_cast<int>(form.text.size()) + 1 <= 2 * (left - 2) &&
               TextIs(text, form.text);
    });
}

Slot RBFnSpliceRun(uint16_t word, uint16_t head, Text text, const Slot* values)
{
    const auto token = static_cast<uint8_t>(head >> 8);
    if ((word & 0xFF) == static_cast<uint8_t>(Fused::StringFunction))
        return RBStringFunction(token, text, values);
    const int type = head >> kSpliceResultShift & 7;
    std::array<uint8_t, 2 * kMaxCodeWords> arguments;
    std::strcpy(reinterpret_cast<char*>(arguments.data()), reinterpret_cast<const char*>(text));
    const Slot* const outer = std::exchange(RBSplice, values);
    const Value result = CallBuiltIn(token, arguments.data());
    RBSplice = outer;
    if (result.type != type) {
        // VAL gives whichever number its text holds; the code asked for the type of the variable it assigns.
        if (token != GetTokenValue("Val(") || !result.IsNumber())
            error("Internal fault 2(sorry)");
        return type == kTypeFloat ? Slot{.f = result.AsFloat()} : Slot{.i = result.AsInteger()};
    }
    return {.i = result.i};
}

void RBSpliceCmd(int command, Text token, Text end, Text text, const Slot* values)
{
    std::array<uint8_t, 2 * kMaxCodeWords> arguments;
    std::strcpy(reinterpret_cast<char*>(arguments.data()), reinterpret_cast<const char*>(text));
    cmdline = arguments.data();
    nextstmt = end;
    cmdtoken = command;
    CmdTokenPtr = token;
    const Slot* const outer = std::exchange(RBSplice, values);
    command_handlers[command]();
    RBSplice = outer;
    cmdline = SkipSpaces(token + kCommandTokenSize); // as the text leaves it, not at the copy that is gone
}

uint8_t* RBElementAtAny(VarSlot& array, const Slot* indices, int count)
{
    std::array<int32_t, 5> subscripts;
    for (int i = 0; i < count; ++i) {
        subscripts[i] = static_cast<int32_t>(indices[i].i);
        if (subscripts[i] < g_OptionBase) // before the array is looked at, as the text reads its subscripts
            error("Dimensions");
    }
    return ElementAt(array, subscripts.data(), count);
}

uint8_t* RBElementOfOneChecked(VarSlot& array, int64_t index)
{
    if (index != static_cast<int32_t>(index))
        error("Index out of bounds");
    const Slot subscript{.i = index};
    return RBElementAtAny(array, &subscript, 1);
}

uint8_t* RBElementOfTwoChecked(VarSlot& array, int64_t first, int64_t second)
{
    if (first != static_cast<int32_t>(first) || second != static_cast<int32_t>(second))
        error("Index out of bounds");
    const Slot subscripts[] = {{.i = first}, {.i = second}};
    return RBElementAtAny(array, subscripts, 2);
}

// Two strings are equal where their lengths and then their characters are, which is told without ordering them; two
// are joined as the operator joins them, without its look at their types.
void RBOpStr(Operator op, Slot* top)
{
    if (op == Operator::Add) {
        uint8_t* const joined = TempString(StringView(top[-1].s));
        Mstrcat(joined, top[0].s);
        top[-1].s = joined;
        return;
    }
    if (op == Operator::Equal || op == Operator::NotEqual) {
        const uint8_t* const left = top[-1].s;
        const uint8_t* const right = top[0].s;
        const bool equal = left[0] == right[0] && std::memcmp(left + 1, right + 1, left[0]) == 0;
        top[-1].i = equal == (op == Operator::Equal);
        return;
    }
    top[-1].i = ApplyOperator(op, Value::String(top[-1].s), Value::String(top[0].s)).i;
}

namespace {

// As the statement loop hands a statement to its handler.
[[gnu::always_inline]] inline void HandLineJump(const RecordCache& entry)
{
    cmdtoken = entry.command;
    CountCommand(entry.command);
    CmdTokenPtr = entry.token;
    cmdline = RBCommandLine(entry);
}

// And as the handler runs it, its line found.
[[gnu::always_inline]] inline void TakeLineJump(const RecordCache& entry, bool gosub)
{
    if (gosub) {
        PushCallFrame(nextstmt, nullptr);
        IgnorePIN = false;
    }
    CurrentLinePtr = nextstmt = entry.line_to;
}

} // namespace

bool RBJumpToLine(RecordCache& entry)
{
    const bool gosub = entry.command == kGosubCommand;
    if ((!gosub && entry.command != kGotoCommand) || entry.line_by_text || (gosub && gosubindex >= kMaxCallDepth))
        return false;
    HandLineJump(entry);
    if (!entry.line_to) {
        entry.line_to = NumberedTarget(cmdline, NumberEnds::Argument);
        if (!entry.line_to) {
            entry.line_by_text = true;
            return false;
        }
    }
    TakeLineJump(entry, gosub);
    return true;
}

void RBTakeLineJump(RecordCache& entry)
{
    HandLineJump(entry);
    TakeLineJump(entry, entry.command == kGosubCommand);
}

SelectorForm RBSelectorForm(const RecordCache& entry)
{
    if (entry.command == kOnCommand)
        return PlainUpTo(RBCommandLine(entry), tokenGOTO, tokenGOSUB) ? kPlainSelector : kOtherSelector;
    if (entry.command == cmdIF)
        return LineIf(RBCommandLine(entry)) ? kJumpingIf : kOtherSelector;
    return kOtherSelector; // the end of the image among them, which has no command
}

const uint8_t* RBOnTarget(Text statement)
{
    // By the statement's place in the program, so that where the program lies in memory changes nothing.
    const auto place = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(statement) -
                                             reinterpret_cast<uintptr_t>(ProgMemory));
    std::array<OnTarget, 2>& kept = on_targets[(place * 0x9E3779B1u) >> 27];
    if (kept[0].statement != statement) {
        if (kept[1].statement != statement)
            kept[1] = {statement, RBFind(statement)};
        std::swap(kept[0], kept[1]);
    }
    return kept[0].record;
}

void ForgetOnTargets()
{
    on_targets.fill({});
}

void RBRunHandler(const RecordCache& entry)
{
    // As the statement loop hands a statement to its handler; ON and IF read the program's symbol references
    // themselves.
    cmdtoken = entry.command;
    CountCommand(entry.command);
    CmdTokenPtr = entry.token;
    cmdline = RBCommandLine(entry);
    command_handlers[entry.command]();
}

} // namespace stream

using namespace stream;

Value RBSpliceValue(Text& p)
{
    if (!RBSplice)
        SyntaxError();
    const uint8_t letter = p[1];
    p += 2;
    if (letter >= 'a')
        return Value::Float(RBSplice[letter - 'a'].f);
    if (letter < 'A')
        return Value::String(RBSplice[letter - '0'].s);
    return Value::Integer(RBSplice[letter - 'A'].i);
}

} // namespace fw
