// The stream executor: walks records, runs compiled code on a small value stack, and hands every other statement to
// its handler exactly as the statement loop does. Between two statements it does the statement loop's own work, so
// breaks, interrupts and ON ERROR SKIP behave as they do in text.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "firmware/interpreter/calls/call_stack.h"
#include "firmware/graphics/colours.h"
#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/evaluator.h"
#include "firmware/interpreter/numeric_functions.h"
#include "firmware/interpreter/operators.h"
#include "firmware/interpreter/statement_steps.h"
#include "firmware/interpreter/stream/stream.h"
#include "firmware/interpreter/stream/stream_image.h"
#include "firmware/interpreter/stream/stream_locals.h"
#include "firmware/interpreter/variable_access.h"
#include "firmware/sim/debugger/debugger.h"
#include "firmware/statements/flow/loop_stacks.h"
#include "firmware/system/boot/stack_check.h"
#include "firmware/system/profiler/profiler.h"

namespace fw {
namespace stream {
namespace {

enum class Outcome { Sequence, Jump, FallBack };

// Compiled statements that may follow one another before the break key, interrupts and the debugger are looked at.
constexpr int kQuietStatements = 8;
constexpr int kMaxCallArguments = 16;

// A value on the stack: the compiler knows which member it is.
union Slot {
    int64_t i;
    double f;
    const uint8_t* s;
};

// A record as the executor reads it, decoded once, with what it found the last time it ran: the addresses of its
// variables, valid while the generation of the bindings at that level stays, and where its last jump led. The image
// may lie in flash, so this lives beside it.
struct RecordCache {
    const uint8_t* record;
    Text start;
    Text end;
    const uint8_t* following; // the next record in sequence, past the parts of a single-line IF
    const uint8_t* operations; // null for a record without code
    const uint8_t* entries;    // of the bindings
    uint16_t flags;
    uint8_t command_offset;
    uint8_t binding_count;
    bool calls;
    int command;
    uint64_t generation; // 0: the bindings are not known
    Text jumped_to;
    const uint8_t* target; // the record of `jumped_to`
    std::array<void*, kMaxBindings> bound;
};
constexpr int kRecordCaches = 256;
constinit std::array<RecordCache, kRecordCaches> record_caches = {};
constinit const uint8_t* cached_image = nullptr; // the start of the area whose records they are

const uint8_t* SkipInlineParts(const uint8_t* at)
{
    while ((Read<uint16_t>(at) & (0xFF | kInlinePart)) == (kStatementRecord | kInlinePart))
        [[unlikely]] at += StreamRecord{at}.size();
    return at;
}

[[gnu::noinline]] void Decode(RecordCache& cache, const uint8_t* at)
{
    const StreamRecord record{at};
    cache = {};
    cache.record = at;
    cache.flags = record.flags();
    cache.start = RBImage(record.key());
    if (record.type() == kEndRecord)
        return;
    cache.end = cache.start + record.end_offset();
    cache.command_offset = record.command_offset();
    cache.command = record.kind() == kCommandKind ? record.command() : kNoCommand;
    cache.following = SkipInlineParts(at + record.size());
    if (!record.compiled())
        return;
    const uint8_t* const code = record.code();
    const uint16_t header = Read<uint16_t>(code);
    cache.binding_count = header & 0xFF;
    cache.calls = header & kCodeCalls;
    cache.entries = code + 6;
    const uint8_t* operations = cache.entries + 4 * cache.binding_count;
    if (reinterpret_cast<uintptr_t>(operations) % 4 == 2)
        operations += 2;
    cache.operations = operations + 4 * cache.binding_count;
}

// Keyed by the record's place in the stream, so that where the image lies in memory changes nothing. A statement's
// record is at least 10 bytes long, so the statements of any stretch of 2 KiB, such as a loop's body, take different
// entries.
[[gnu::always_inline]] inline RecordCache& CacheOf(const uint8_t* record)
{
    const uintptr_t position = reinterpret_cast<uintptr_t>(record) - reinterpret_cast<uintptr_t>(cached_image);
    RecordCache& cache = record_caches[position >> 3 & (kRecordCaches - 1)];
    if (cache.record != record) [[unlikely]]
        Decode(cache, record);
    return cache;
}

// Names the variables that a name can mean at the current level: it changes whenever one is made or erased there.
// 0 where the cached addresses must not be used.
uint64_t BindingGeneration()
{
    if (g_LocalIndex >= kBindingLevels || (g_LocalIndex != 0 && SymTextLocals))
        return 0;
    return static_cast<uint64_t>(g_LocalIndex) << 32 | (SymBindGenG + SymLevelGen[g_LocalIndex] + 1);
}

// The generation as the running statements last saw it. Whatever may make variables or change the level (a handler,
// a call, a return) makes it stale.
struct Generation {
    uint64_t value = 0;
    bool stale = true;

    uint64_t Now()
    {
        if (stale) {
            value = BindingGeneration();
            stale = false;
        }
        return value;
    }
};

// What the compiler assumed of a variable, checked against the one the running code sees: its address, or null.
void* Resolve(uint16_t symbol, uint16_t use)
{
    int id = symbol & kSymbolIdMask;
    if (symbol & kSymbolInLibrary)
        id += SymCanonLibBase;
    else if (id >= SymCanonLibBase)
        return nullptr;
    const int canon = SymCanonById(id);
    if (canon < 0)
        return nullptr;
    const int index = BoundSlotIndex(SymBindings[canon]);
    if (index == kNoSlot)
        return nullptr;
    VarSlot* const slot = g_slotrec[index];
    const int named = (symbol >> kNamedTypeShift) & 3;
    constexpr int kNamedTypes[] = {0, kTypeFloat, kTypeInteger, kTypeString};
    const int suffix_type = kNamedTypes[named];
    const int type = use & (kTypeNumber | kTypeString);
    if ((slot->type & kTypeStruct) || !SuffixFits(*slot, suffix_type) || slot->ValueType() != type)
        return nullptr;
    if (bool(use & kUseArray) != slot->IsArray() || ((symbol & kSymbolWritten) && slot->IsConstant()))
        return nullptr;
    return use & (kUseArray | kUseSlot) || type == kTypeString ? static_cast<void*>(slot) : slot->Data();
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

// SHADOW: the text evaluator must agree with the compiled value, bit for bit.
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

uint32_t Inline32(const uint8_t*& p)
{
    const uint32_t value = Read<uint32_t>(p);
    p += 4;
    return value;
}

bool IsTrue(Slot value, bool is_float)
{
    return is_float ? value.f != 0 : value.i != 0;
}

int FindLoop(const DoStackEntry* stack, int count, Text token)
{
    for (int index = count - 1; index >= 0; --index) {
        if (stack[index].loop_stmt == token)
            return index;
    }
    return -1;
}

// Whether the default type breaks what the compiler assumed: that a parameter without a type of its own is a number.
bool RBDefaultBad()
{
    return !(DefaultType & kTypeNumber);
}

// The arguments of a call, worked out by the code: the bits of the words after the routine word say which are floats,
// which are the slots of variables passed as themselves and which the addresses of elements, each of the array of the
// binding named in the words that follow.
std::array<CallValue, kMaxCallArguments> CallValues(const uint8_t* words, const Slot* values, int count,
                                                    void* const* bound)
{
    const uint16_t floats = Read<uint16_t>(words + 2);
    const uint16_t references = Read<uint16_t>(words + 4);
    const uint16_t elements = Read<uint16_t>(words + 6);
    const uint8_t* array = words + 8;
    std::array<CallValue, kMaxCallArguments> arguments;
    for (int i = 0; i < count; ++i) {
        if (references >> i & 1) {
            arguments[i] = {{}, const_cast<VarSlot*>(reinterpret_cast<const VarSlot*>(values[i].s)), nullptr};
        } else if (elements >> i & 1) {
            arguments[i] = {{}, static_cast<VarSlot*>(bound[Read<uint16_t>(array)]), const_cast<uint8_t*>(values[i].s)};
            array += 2;
        } else {
            const Value number = floats >> i & 1 ? Value::Float(values[i].f) : Value::Integer(values[i].i);
            arguments[i] = {number, nullptr, nullptr};
        }
    }
    return arguments;
}

// The bytes of a call's words from its routine word on.
int CallWordsSize(const uint8_t* words)
{
    int elements = 0; // counted bit by bit: std::popcount is a library call where the processor has no instruction
    for (unsigned mask = Read<uint16_t>(words + 6); mask != 0; mask &= mask - 1)
        ++elements;
    return 8 + 2 * elements;
}

// The routine word of a call: the routine's place, and whether a parameter takes the default type. That was checked
// before the statement began, so a FUNCTION called before this one must have changed it.
int CalledRoutine(uint16_t routine)
{
    if ((routine & kCallTakesDefault) && RBDefaultBad())
        error("OPTION DEFAULT changed by a FUNCTION in this statement");
    return routine & ~kCallTakesDefault;
}

// `words` at the call's routine word.
Value RBCallFun(const uint8_t* words, const Slot* values, int count, void* const* bound)
{
    const int function = CalledRoutine(Read<uint16_t>(words));
    const auto arguments = CallValues(words, values, count, bound);
    return DefinedFunWith(function, {arguments.data(), static_cast<size_t>(count)});
}

void RBCallSub(Text call, const uint8_t* words, const Slot* values, int count, void* const* bound)
{
    const int sub = CalledRoutine(Read<uint16_t>(words));
    const auto arguments = CallValues(words, values, count, bound);
    DefinedSubWith(call, sub, {arguments.data(), static_cast<size_t>(count)});
}

// After a FUNCTION call: the variables of the statement, found again where the call made or erased variables.
void RBRebind(const uint8_t* entries, int count, uint64_t generation, std::array<void*, kMaxBindings>& bound)
{
    if (generation != 0 && BindingGeneration() == generation)
        return;
    for (int i = 0; i < count; ++i) {
        const uint8_t* const entry = entries + 4 * i;
        if (!(bound[i] = Resolve(Read<uint16_t>(entry), Read<uint16_t>(entry + 2))))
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

// The values of the spliced function whose handler runs, or null.
constinit const Slot* RBSplice = nullptr;

// A built-in function whose handler reads the values at `values` from its placeholders in `text`.
Slot RBFnSpliceRun(uint8_t token, int type, Text text, const Slot* values)
{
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

// A command whose handler reads the values at `values` from its placeholders in `text`, as if they were its own.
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

// A CASE compares as the text does, where nothing is at most a NaN.
template <typename Number>
bool AtMost(Number a, Number b)
{
    return a <= b;
}

// Floats compare as the evaluator compares them: where their difference is not a number they count as equal.
bool Holds(Relation relation, double a, double b)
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

bool Holds(Relation relation, int64_t a, int64_t b)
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

// An element of a numeric array: the common case of one index here, every other in ElementAt.
uint8_t* RBElementAt(VarSlot& array, const Slot* indices, int count)
{
    if (count == 1 && array.dims[1] == 0 && array.dims[0] > 0) {
        const int64_t index = indices[0].i - g_OptionBase;
        if (index >= 0 && indices[0].i <= array.dims[0])
            return array.value.p + index * sizeof(int64_t);
    }
    std::array<int32_t, 5> subscripts;
    for (int i = 0; i < count; ++i)
        subscripts[i] = static_cast<int32_t>(indices[i].i);
    return ElementAt(array, subscripts.data(), count);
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

// RETURN, END SUB and EXIT SUB: back to where the SUB or GOSUB was called. False, with nothing done, where there is
// none to return from or the innermost call is a FUNCTION.
[[gnu::always_inline]] inline bool RBReturn()
{
    if (gosubindex == 0 || !gosubstack[gosubindex - 1])
        return false;
    PopCallFrame();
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

// The string operator `op` on the two strings on the stack down from `top`, whose result replaces them: an address for
// "+", else the truth.
[[gnu::always_inline]] inline void RBOpStr(Operator op, Slot* top)
{
    top[-1].i = ApplyOperator(op, Value::String(top[-1].s), Value::String(top[0].s)).i;
}

// Where the running statements stand: the record, and the compiled statements that may still follow one another
// before the break key, interrupts and the debugger are looked at.
struct Position {
    const uint8_t* at;
    RecordCache* entry;
    int RBHouseN = kQuietStatements;
    Generation generation;
};

// After a compiled statement: when the next one is compiled too and nothing else is due, it is begun here, and the
// statement loop's bookkeeping done for it. Returns false where the stream must see to it.
[[gnu::always_inline]] inline bool Continue(Position& at, const uint8_t* record)
{
    RecordCache& next = CacheOf(record);
    if (!next.operations || at.RBHouseN <= 1 || g_TempMemoryIsChanged)
        return false;
    --at.RBHouseN;
    ++RBCode;
    if (at.entry->command >= 0)
        CountCommand(at.entry->command);
    if (next.flags & kStartsLine)
        NoteLine(next.start);
    nextstmt = next.end;
    at.at = record;
    at.entry = &next;
    return true;
}

// Runs compiled records, from the one at `at` on for as long as they follow one another. Returns what became of the
// last one, which `at` then names.
[[gnu::always_inline]] inline Outcome RBRun(Position& at)
{
next_record:
    RecordCache& cache = *at.entry;
    const Text start = cache.start;
    const Text end = cache.end;
    const int binding_count = cache.binding_count;
    // What a FUNCTION that the code calls may change: it runs records of its own, which may take this cache.
    const uint8_t* const entries = cache.entries;
    Generation& now = at.generation;
    const uint64_t generation = now.Now();
    if (generation == 0 || cache.generation != generation) [[unlikely]] {
        cache.generation = 0;
        const uint8_t* entry = cache.entries;
        for (int i = 0; i < binding_count; ++i, entry += 4) {
            if (!(cache.bound[i] = Resolve(Read<uint16_t>(entry), Read<uint16_t>(entry + 2))))
                return Outcome::FallBack;
        }
        cache.generation = generation;
    }
    std::array<void*, kMaxBindings> copy;
    void* const* bound = cache.bound.data();
    if (cache.calls) {
        for (int i = 0; i < binding_count; ++i)
            copy[i] = cache.bound[i];
        bound = copy.data();
    }
    const uint8_t* p = cache.operations;
    const Text token = start + cache.command_offset;
    std::array<Slot, kMaxStackDepth + 1> stack;
    Slot* top = stack.data() - 1;
    int loop_index = -1;
    uint16_t do_flags = 0;
    Text do_loop = nullptr;
    Text do_test = nullptr;
    Text own_line = nullptr; // before a CASE made its own line the current one
    for (;;) {
        const uint16_t word = Read<uint16_t>(p);
        p += 2;
        const uint8_t s = word >> 8;
        switch (static_cast<Op>(word & 0xFF)) {
        case Op::End: goto sequence;
        case Op::Load: std::memcpy(++top, bound[s], sizeof(Slot)); break;
        case Op::Store: std::memcpy(bound[s], top--, sizeof(Slot)); break;
        case Op::Constant:
            std::memcpy(++top, p, sizeof(Slot));
            p += 8;
            break;
        case Op::ToFloat: top->f = static_cast<double>(top->i); break;
        case Op::ToInteger: top->i = FloatToInt64(top->f); break;
        case Op::SecondToFloat: top[-1].f = static_cast<double>(top[-1].i); break;
        case Op::SecondToInteger: top[-1].i = FloatToInt64(top[-1].f); break;
        case Op::ShadowValue: {
            const int type = Read<uint16_t>(p);
            p += 2;
            RBShadow(start + s, {.i = top->i, .type = type});
            break;
        }
        case Op::ShadowCond: {
            const int type = Read<uint16_t>(p);
            p += 2;
            RBShadowCond(start + s, {.i = top->i, .type = type});
            break;
        }
        case Op::ShadowCondAt: {
            const int type = Read<uint16_t>(p);
            p += 2;
            RBShadowCond(RBImage(Inline32(p)), {.i = top->i, .type = type});
            break;
        }
        case Op::AddFloat: --top, top->f = CheckedFloat(top->f + top[1].f); break;
        case Op::AddInteger: --top, top->i = static_cast<int64_t>(static_cast<uint64_t>(top->i) + top[1].i); break;
        case Op::SubtractFloat: --top, top->f = CheckedFloat(top->f - top[1].f); break;
        case Op::SubtractInteger: --top, top->i = static_cast<int64_t>(static_cast<uint64_t>(top->i) - top[1].i); break;
        case Op::MultiplyFloat: --top, top->f = CheckedFloat(top->f * top[1].f); break;
        case Op::MultiplyInteger: --top, top->i = static_cast<int64_t>(static_cast<uint64_t>(top->i) * top[1].i); break;
        case Op::AddIntegerConstant:
            top->i = static_cast<int64_t>(static_cast<uint64_t>(top->i) + Read<int64_t>(p));
            p += 8;
            break;
        case Op::SubtractIntegerConstant:
            top->i = static_cast<int64_t>(static_cast<uint64_t>(top->i) - Read<int64_t>(p));
            p += 8;
            break;
        case Op::MultiplyIntegerConstant:
            top->i = static_cast<int64_t>(static_cast<uint64_t>(top->i) * Read<int64_t>(p));
            p += 8;
            break;
        case Op::IntegerOperatorConstant:
            top->i = ApplyToIntegers(static_cast<Operator>(s), top->i, Read<int64_t>(p)).i;
            p += 8;
            break;
        case Op::AddFloatConstant:
            top->f = CheckedFloat(top->f + Read<double>(p));
            p += 8;
            break;
        case Op::SubtractFloatConstant:
            top->f = CheckedFloat(top->f - Read<double>(p));
            p += 8;
            break;
        case Op::MultiplyFloatConstant:
            top->f = CheckedFloat(top->f * Read<double>(p));
            p += 8;
            break;
        case Op::FloatOperatorConstant:
            top->f = ApplyToFloats(static_cast<Operator>(s), top->f, Read<double>(p)).f;
            p += 8;
            break;
        case Op::CompareJumpInteger:
        case Op::CompareJumpIntegerConstant:
        case Op::CompareJumpFloat:
        case Op::CompareJumpFloatConstant: {
            const Op op = static_cast<Op>(word & 0xFF);
            Slot right;
            if (op == Op::CompareJumpIntegerConstant || op == Op::CompareJumpFloatConstant) {
                std::memcpy(&right, p, sizeof right);
                p += 8;
            } else {
                right = *top--;
            }
            const Slot left = *top--;
            const bool holds = op == Op::CompareJumpInteger || op == Op::CompareJumpIntegerConstant
                                   ? Holds(static_cast<Relation>(s), left.i, right.i)
                                   : Holds(static_cast<Relation>(s), left.f, right.f);
            const uint16_t skip = Read<uint16_t>(p);
            p += 2 + (holds ? 0 : 2 * skip);
            break;
        }
        case Op::AddFloatUnchecked: --top, top->f += top[1].f; break;
        case Op::FloatOperator: --top, top->f = ApplyToFloats(static_cast<Operator>(s), top->f, top[1].f).f; break;
        case Op::IntegerOperator:
            --top, top->i = ApplyToIntegers(static_cast<Operator>(s), top->i, top[1].i).i;
            break;
        case Op::CompareFloat: --top, top->i = Holds(static_cast<Relation>(s), top->f, top[1].f); break;
        case Op::CompareInteger: --top, top->i = Holds(static_cast<Relation>(s), top->i, top[1].i); break;
        case Op::Logic:
            --top;
            top->i = s == 0 ? top->i & top[1].i : s == 1 ? top->i | top[1].i : top->i ^ top[1].i;
            break;
        case Op::NegateFloat: top->f = -top->f; break;
        case Op::NegateInteger: top->i = static_cast<int64_t>(0 - static_cast<uint64_t>(top->i)); break;
        case Op::NotFloat: top->f = top->f == 0 ? 1.0 : 0.0; break;
        case Op::NotInteger: top->i = top->i == 0; break;
        case Op::Invert: top->i = ~top->i; break;
        case Op::JumpIfZeroFloat:
        case Op::JumpIfZeroInteger: {
            const uint16_t skip = Read<uint16_t>(p);
            p += 2;
            if (!IsTrue(*top--, static_cast<Op>(word & 0xFF) == Op::JumpIfZeroFloat))
                p += 2 * skip;
            break;
        }
        case Op::Jump: p += 2 + 2 * Read<uint16_t>(p); break;
        case Op::Goto: nextstmt = RBImage(Inline32(p)); goto jump;
        case Op::ForPush: MakeRoomForFor(static_cast<LoopNumber*>(bound[s])); break;
        case Op::ForStart: {
            top -= 2;
            const Text next = RBImage(Inline32(p));
            if (!RBForStart(static_cast<LoopNumber*>(bound[s]),
                            static_cast<uint8_t>(Read<uint16_t>(entries + 4 * s + 2) & kTypeNumber), top + 1, end + 1,
                            next))
                break;
            nextstmt = StatementEnd(next);
            goto jump;
        }
        case Op::CallFunctionText: {
            Text call = start + s;
            const int function = FindSubFun(call, true);
            if (function < 0)
                error("Internal fault 1(sorry)");
            // The statement uses no variable after the call (the compiler sees to it), so what the FUNCTION does to
            // variables concerns it no more than it concerns the text, which has also looked up the ones before.
            const Value result = DefinedFun(call, function);
            (++top)->i = result.i; // of the type that the name's suffix gives
            now.stale = true;
            RBRebind(entries, binding_count, generation, copy);
            break;
        }
        case Op::CallFunction: {
            top -= s;
            const Value result = RBCallFun(p, top + 1, s, bound);
            (++top)->i = result.i;
            p += CallWordsSize(p);
            now.stale = true;
            RBRebind(entries, binding_count, generation, copy);
            break;
        }
        case Op::CallSub:
            top -= s;
            RBCallSub(token, p, top + 1, s, bound); // `nextstmt` is at its body
            p += CallWordsSize(p);
            now.stale = true;
            goto jump;
        case Op::LoadSlot: (++top)->s = static_cast<const uint8_t*>(bound[s]); break;
        case Op::Selector: top[1] = stack[0], ++top; break;
        case Op::SelectEqual:
            top->i = s ? AtMost(top->f, stack[0].f) && AtMost(stack[0].f, top->f)
                       : AtMost(top->i, stack[0].i) && AtMost(stack[0].i, top->i);
            break;
        case Op::SelectRange:
            --top;
            top->i = s ? AtMost(top->f, stack[0].f) && AtMost(stack[0].f, top[1].f)
                       : AtMost(top->i, stack[0].i) && AtMost(stack[0].i, top[1].i);
            break;
        case Op::SetLine:
            if (!own_line)
                own_line = CurrentLinePtr;
            CurrentLinePtr = RBImage(Inline32(p));
            break;
        case Op::Choose:
            if (own_line)
                CurrentLinePtr = own_line;
            nextstmt = RBImage(Inline32(p));
            goto jump;
        case Op::Function: *top = RBFn(static_cast<Function>(s), *top); break;
        case Op::LoadString: (++top)->s = static_cast<const uint8_t*>(static_cast<VarSlot*>(bound[s])->Data()); break;
        case Op::StringLiteral:
            (++top)->s = p;
            p += 2 * s;
            break;
        case Op::StringOperator: RBOpStr(static_cast<Operator>(s), top--); break;
        case Op::StoreString: RBStoreStr(Op::StoreString, static_cast<VarSlot*>(bound[s]), (top--)->s); break;
        case Op::AppendString: RBStoreStr(Op::AppendString, static_cast<VarSlot*>(bound[s]), (top--)->s); break;
        case Op::SpliceFunction: {
            const uint16_t head = Read<uint16_t>(p);
            const int values = head & kSpliceValuesMask;
            const Text text = p + 2;
            p += 2 + 2 * s;
            top -= values - 1;
            *top = RBFnSpliceRun(static_cast<uint8_t>(head >> 8), head >> kSpliceResultShift & 7, text, top);
            break;
        }
        case Op::DefaultCheck:
            if (s == kCheckLegacyColours ? LDS1 : RBDefaultBad())
                return Outcome::FallBack;
            break;
        case Op::SpliceCommand: {
            const int values = Read<uint16_t>(p);
            const Text text = p + 2;
            p += 2 + 2 * s;
            top -= values;
            RBSpliceCmd(cache.command, token, end, text, top + 1);
            break;
        }
        case Op::Next:
            for (int index = g_forindex - 1; index >= 0; --index) {
                ForStackEntry& loop = g_forstack[index];
                if (loop.next_stmt != token)
                    continue;
                if (index == g_forindex - 1 && loop.Advance()) {
                    nextstmt = loop.loop_start;
                    goto jump;
                }
                if (index == g_forindex - 1) {
                    --g_forindex; // the loop ends; a NEXT that closes several loops steps the ones below
                    for (--index; index >= 0; --index) {
                        if (g_forstack[index].next_stmt == token && g_forstack[index].level == g_LocalIndex)
                            break;
                    }
                    if (index < 0)
                        goto sequence;
                }
                if (const Text again = StepForLoops(index)) {
                    nextstmt = again;
                    goto jump;
                }
                goto sequence;
            }
            return Outcome::FallBack;
        case Op::DoPush:
            MakeRoomForDo(end);
            do_test = s ? start + s : nullptr;
            do_flags = Read<uint16_t>(p);
            p += 2;
            do_loop = RBImage(Inline32(p));
            break;
        case Op::DoTest: {
            const bool until = do_flags & 1;
            if ((s & 1) && IsTrue(*top--, s & 2) == until) {
                nextstmt = StatementEnd(do_loop);
                goto jump;
            }
            DoStackEntry loop{};
            loop.do_stmt = end;
            loop.level = static_cast<uint8_t>(g_LocalIndex);
            loop.loop_stmt = do_loop;
            loop.cond = do_test;
            loop.is_until = until;
            if (do_test)
                loop.fast.state = FastTest::State::Unusable;
            g_dostack[g_doindex++] = loop;
            break;
        }
        case Op::LoopFind:
            loop_index = FindLoop(g_dostack, g_doindex, token);
            if (loop_index < 0)
                return Outcome::FallBack;
            break;
        case Op::LoopDecide: {
            const DoStackEntry& loop = g_dostack[loop_index];
            bool repeats = true;
            if (s & kLoopDoCondition)
                repeats = !loop.cond || IsTrue(*top--, s & kLoopFloat) != loop.is_until;
            else if (!(s & kLoopAlways))
                repeats = IsTrue(*top--, s & kLoopFloat) != bool(s & kLoopUntil);
            if (repeats) {
                nextstmt = loop.do_stmt;
                goto jump;
            }
            g_doindex = loop_index;
            goto sequence;
        }
        case Op::Index:
            if (s) {
                top->i = FloatToInt32(top->f);
            } else if (top->i != static_cast<int32_t>(top->i)) {
                error("Index out of bounds");
            }
            break;
        case Op::Element:
        case Op::ElementAddress: {
            const int count = Read<uint16_t>(p);
            p += 2;
            top -= count;
            uint8_t* const element = RBElementAt(*static_cast<VarSlot*>(bound[s]), top + 1, count);
            if (static_cast<Op>(word & 0xFF) == Op::Element)
                std::memcpy(++top, element, sizeof(Slot));
            else
                (++top)->s = element;
            break;
        }
        case Op::LoadAt:
            std::memcpy(top + 1, top->s, sizeof(Slot));
            ++top;
            break;
        case Op::StoreAt:
            std::memcpy(const_cast<uint8_t*>(top[-1].s), top, sizeof(Slot));
            top -= 2;
            break;
        case Op::ExitFor:
            if (g_forindex == 0)
                return Outcome::FallBack;
            nextstmt = StatementEnd(g_forstack[--g_forindex].next_stmt);
            goto jump;
        case Op::ContinueFor:
            if (g_forindex == 0)
                return Outcome::FallBack;
            nextstmt = g_forstack[g_forindex - 1].next_stmt;
            goto jump;
        case Op::ExitDo:
            if (g_doindex == 0)
                return Outcome::FallBack;
            nextstmt = StatementEnd(g_dostack[--g_doindex].loop_stmt);
            goto jump;
        case Op::Return:
            if (!RBReturn())
                return Outcome::FallBack; // whose handler reports it
            now.stale = true;
            goto jump;
        case Op::EndFunction:
            if (gosubindex == 0 || gosubstack[gosubindex - 1])
                return Outcome::FallBack;
            nextstmt = kEmptyText; // which ends the statement loop that runs the body
            goto jump;
        case Op::Local:
            p = RBLocal(start, p, s);
            now.stale = true;
            break;
        case Op::LocalValue: {
            const LocalTarget local = RBLocalV(start, p);
            p += 4;
            now.stale = true;
            (++top)->s = static_cast<const uint8_t*>(local.destination);
            (++top)->i = local.type_word;
            break;
        }
        case Op::LocalSet:
            top -= 3;
            RBLocalSet(const_cast<uint8_t*>(top[1].s), static_cast<uint32_t>(top[2].i), {.i = top[3].i, .type = s});
            break;
        case Op::Static:
            if (!RBStatic(start, p, s))
                return Outcome::FallBack;
            p += 2 * s;
            now.stale = true;
            break;
        default: return Outcome::FallBack;
        }
    }
sequence:
    if (cache.record == at.at && Continue(at, cache.following))
        goto next_record;
    return Outcome::Sequence;
jump:
    if (nextstmt == end)
        goto sequence;
    if (cache.jumped_to == nextstmt && cache.target && cache.record == at.at && Continue(at, cache.target))
        goto next_record;
    return Outcome::Jump;
}

// The stream gives way to the statement loop where that does more than run statements.
bool TextPathWanted()
{
    return TraceOn || OptionErrorSkip != kOnErrorAbort || qln_dbg_on.load(std::memory_order_relaxed);
}

// The statement loop's work between two statements. Returns where to go on, which an interrupt may have changed.
Text RBTail(Text next)
{
    nextstmt = next;
    FinishStatement();
    if constexpr (kEdition.has_core1_stack_guard) {
        if (Core1StackGuardWord != kCore1StackGuard) [[unlikely]]
            error("CPU2 Stack overflow");
    }
    return nextstmt;
}

} // namespace

void ForgetLoopTargets()
{
    record_caches.fill({});
    cached_image = RBSlotBase();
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

// On a cache line of its own, so that the loop that runs compiled code keeps its speed whatever the linker places
// before it: without this, code added elsewhere in the core moved it by a few bytes and cost up to 14 %.
[[gnu::aligned(64)]] Text RunStream(Text p)
{
    RBSplice = nullptr; // an error may have left a spliced call without coming back; none is running here
    if (TextPathWanted())
        return p;
    Position at{.at = RBFind(p), .entry = nullptr};
    if (!at.at)
        return p;
    bool first = true;
    bool by_handler = true; // the statement before ran by its handler, which may have done anything
    for (;;) {
        at.entry = &CacheOf(at.at);
        if (!first && !by_handler && at.entry->operations && --at.RBHouseN != 0) [[likely]] {
            // Between two compiled statements only the temporary memory needs the statement loop's care at once;
            // the break key, interrupts and the debugger are served at every few.
            if (g_TempMemoryIsChanged)
                ClearTempMemory();
        } else if (!first) {
            at.RBHouseN = kQuietStatements;
            at.generation.stale = true; // an interrupt routine may begin
            const Text start = at.entry->start;
            const Text next = RBTail(start);
            if (next != start) [[unlikely]] { // an interrupt routine
                if (!(at.at = RBFind(next)))
                    return next;
                first = true;
                continue;
            }
            if (TextPathWanted()) [[unlikely]]
                return start;
        }
        first = false;
        if ((at.entry->flags & 0xFF) == kEndRecord)
            return at.entry->start;
        if (at.entry->flags & kStartsLine)
            NoteLine(at.entry->start);

        nextstmt = at.entry->end;
        Outcome outcome = Outcome::FallBack;
        if (at.entry->operations)
            outcome = RBRun(at); // which may go on to later records
        const Text end = at.entry->end;
        by_handler = outcome == Outcome::FallBack;
        if (by_handler) {
            at.generation.stale = true;
            ++RBRan;
            nextstmt = end;
            DispatchStatement(at.entry->start + at.entry->command_offset);
        } else {
            ++RBCode;
            if (at.entry->command >= 0)
                CountCommand(at.entry->command); // so that a profile does not depend on what was compiled
        }
        // What ran may have run other records, which may have taken this one's cache.
        RecordCache* entry = at.entry;
        if (entry->record != at.at) [[unlikely]]
            entry = &CacheOf(at.at);
        if (nextstmt == end) {
            at.at = entry->following;
            continue;
        }
        if (entry->jumped_to == nextstmt && entry->target) {
            at.at = entry->target;
            continue;
        }
        if ((at.at = RBFind(nextstmt))) {
            entry->jumped_to = nextstmt;
            entry->target = at.at;
            continue;
        }
        const Text target = nextstmt;
        at.RBHouseN = kQuietStatements;
        at.generation.stale = true;
        const Text next = RBTail(target);
        if (next == target || !(at.at = RBFind(next)))
            return next;
        first = true;
    }
}

} // namespace fw
