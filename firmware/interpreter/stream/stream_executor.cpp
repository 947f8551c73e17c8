// The stream executor: walks records, runs compiled code on a small value stack, and hands every other statement to
// its handler exactly as the statement loop does. Between two statements it does the statement loop's own work, so
// breaks, interrupts and ON ERROR SKIP behave as they do in text.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "firmware/interpreter/calls/call_stack.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/evaluator.h"
#include "firmware/interpreter/operators.h"
#include "firmware/interpreter/statement_steps.h"
#include "firmware/interpreter/stream/stream.h"
#include "firmware/interpreter/stream/stream_image.h"
#include "firmware/interpreter/variable_access.h"
#include "firmware/sim/debugger/debugger.h"
#include "firmware/statements/flow/loop_stacks.h"
#include "firmware/system/profiler/profiler.h"

namespace fw {
namespace stream {
namespace {

enum class Outcome { Sequence, Jump, FallBack };

struct Bound {
    void* address; // the value, or the slot of an array
    int type;      // of the value, or of the elements
};

// What a record found the last time it ran: its variables, valid while the generation of the bindings at that level
// stays, and where its last jump led. The image may lie in flash, so this lives beside it.
struct RecordCache {
    const uint8_t* record;
    uint32_t generation; // 0: the bindings are not known
    int level;
    Text jumped_to;
    const uint8_t* target; // the record of `jumped_to`
    std::array<Bound, kMaxBindings> bound;
};
constexpr int kRecordCaches = 128;
constinit std::array<RecordCache, kRecordCaches> record_caches = {};

RecordCache& CacheOf(const uint8_t* record)
{
    RecordCache& cache =
        record_caches[(reinterpret_cast<uintptr_t>(record) >> 1) * 0x9E3779B1u >> 25 & (kRecordCaches - 1)];
    if (cache.record != record) {
        cache.record = record;
        cache.generation = 0;
        cache.target = nullptr;
    }
    return cache;
}

uint32_t BindingGeneration()
{
    if (g_LocalIndex >= kBindingLevels || (g_LocalIndex != 0 && SymTextLocals))
        return 0;
    return SymBindGenG + SymLevelGen[g_LocalIndex] + 1;
}

// What the compiler assumed of a variable, checked against the one the running code sees.
bool Resolve(uint16_t symbol, uint16_t use, Bound& bound)
{
    int id = symbol & kSymbolIdMask;
    if (symbol & kSymbolInLibrary)
        id += SymCanonLibBase;
    else if (id >= SymCanonLibBase)
        return false;
    const int canon = SymCanonById(id);
    if (canon < 0)
        return false;
    const int index = BoundSlotIndex(SymBindings[canon]);
    if (index == kNoSlot)
        return false;
    VarSlot* const slot = g_slotrec[index];
    const int named = (symbol >> kNamedTypeShift) & 3;
    const int suffix_type = named == 1 ? kTypeFloat : named == 2 ? kTypeInteger : 0;
    if ((slot->type & kTypeStruct) || !SuffixFits(*slot, suffix_type) || !(slot->ValueType() & kTypeNumber))
        return false;
    if (bool(use & kUseArray) != slot->IsArray() || ((symbol & kSymbolWritten) && slot->IsConstant()))
        return false;
    bound = {use & kUseArray ? static_cast<void*>(slot) : slot->Data(), slot->ValueType()};
    return true;
}

void StoreNumber(void* address, int type, Value value)
{
    if (type == kTypeInteger)
        *static_cast<int64_t*>(address) = value.AsInteger();
    else
        *static_cast<double*>(address) = value.AsFloat();
}

LoopNumber AsLoopNumber(Value value, int type)
{
    return type == kTypeInteger ? LoopNumber{.i = value.AsInteger()} : LoopNumber{.f = value.AsFloat()};
}

// One operator with the evaluator's rules, dispatched when the code was compiled.
template <Operator kOperator>
[[gnu::always_inline]] inline Value Arithmetic(Value left, Value right)
{
    if (left.type == kTypeInteger && right.type == kTypeInteger)
        return ApplyToIntegers(kOperator, left.i, right.i);
    if (left.type == kTypeFloat && right.type == kTypeFloat)
        return ApplyToFloats(kOperator, left.f, right.f);
    return ApplyToMixed(kOperator, left, right);
}

[[gnu::always_inline]] inline Value Comparison(Operator op, Value left, Value right)
{
    if (left.type == kTypeInteger && right.type == kTypeInteger) {
        const int64_t a = left.i;
        const int64_t b = right.i;
        switch (op) {
        case Operator::Less: return Value::Integer(a < b);
        case Operator::LessOrEqual: return Value::Integer(a <= b);
        case Operator::Greater: return Value::Integer(a > b);
        case Operator::GreaterOrEqual: return Value::Integer(a >= b);
        case Operator::Equal: return Value::Integer(a == b);
        default: return Value::Integer(a != b);
        }
    }
    return ApplyOperator(op, left, right);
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
void ShadowValue(Text text, Value compiled)
{
    Text p = text;
    const Value expected = EvaluatePrefix(p);
    if (expected.type != compiled.type || expected.i != compiled.i)
        error("SHADOW: compiled $, text $", Spelled(compiled).data(), Spelled(expected).data());
}

void ShadowCondition(Text text, Value compiled)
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

int FindLoop(const DoStackEntry* stack, int count, Text token)
{
    for (int index = count - 1; index >= 0; --index) {
        if (stack[index].loop_stmt == token)
            return index;
    }
    return -1;
}

Outcome Run(const RecordView& record, RecordCache& cache, Text start, Text end)
{
    const uint8_t* code = record.code();
    const int binding_count = Read<uint16_t>(code);
    // A copy, as a FUNCTION that the code calls runs records of its own, which may take this cache.
    std::array<Bound, kMaxBindings> bound;
    const uint8_t* entry = code + 6;
    const uint32_t generation = BindingGeneration();
    if (generation == 0 || cache.generation != generation || cache.level != g_LocalIndex) {
        cache.generation = 0;
        for (int i = 0; i < binding_count; ++i, entry += 4) {
            if (!Resolve(Read<uint16_t>(entry), Read<uint16_t>(entry + 2), bound[i]))
                return Outcome::FallBack;
        }
        std::copy_n(bound.begin(), binding_count, cache.bound.begin());
        cache.generation = generation;
        cache.level = g_LocalIndex;
    } else {
        std::copy_n(cache.bound.begin(), binding_count, bound.begin());
        entry += 4 * binding_count;
    }
    if (reinterpret_cast<uintptr_t>(entry) % 4 == 2)
        entry += 2;
    const uint8_t* p = entry + 4 * binding_count;

    const Text token = start + record.command_offset();
    std::array<Value, kMaxStackDepth + 1> stack;
    int top = -1;
    int loop_index = -1;
    uint16_t do_flags = 0;
    Text do_loop = nullptr;
    Text do_test = nullptr;
    for (;;) {
        const uint16_t word = Read<uint16_t>(p);
        p += 2;
        const uint8_t s = word >> 8;
        switch (static_cast<Op>(word & 0xFF)) {
        case Op::End: return Outcome::Sequence;
        case Op::Load: stack[++top] = LoadValue(bound[s].address, bound[s].type); break;
        case Op::Store: StoreNumber(bound[s].address, bound[s].type, stack[top--]); break;
        case Op::Constant:
            stack[++top] = {.i = Read<int64_t>(p), .type = s};
            p += 8;
            break;
        case Op::ShadowValue: ShadowValue(start + s, stack[top]); break;
        case Op::ShadowCond: ShadowCondition(start + s, stack[top]); break;
        case Op::Add:
            stack[top - 1] = Arithmetic<Operator::Add>(stack[top - 1], stack[top]);
            --top;
            break;
        case Op::Subtract:
            stack[top - 1] = Arithmetic<Operator::Subtract>(stack[top - 1], stack[top]);
            --top;
            break;
        case Op::Multiply:
            stack[top - 1] = Arithmetic<Operator::Multiply>(stack[top - 1], stack[top]);
            --top;
            break;
        case Op::Compare:
            stack[top - 1] = Comparison(static_cast<Operator>(s), stack[top - 1], stack[top]);
            --top;
            break;
        case Op::Binary:
            stack[top - 1] = ApplyOperator(static_cast<Operator>(s), stack[top - 1], stack[top]);
            --top;
            break;
        case Op::Negate: {
            const Value value = stack[top];
            stack[top] = value.IsFloat() ? Value::Float(-value.f) : Value::Integer(-value.AsInteger());
            break;
        }
        case Op::Not: {
            const Value value = stack[top];
            stack[top] = value.IsFloat() ? Value::Float(!value.IsTrue()) : Value::Integer(!value.IsTrue());
            break;
        }
        case Op::Invert: stack[top] = Value::Integer(~stack[top].AsInteger()); break;
        case Op::JumpIfFalse: {
            const uint16_t skip = Read<uint16_t>(p);
            p += 2;
            if (!stack[top--].IsTrue())
                p += 2 * skip;
            break;
        }
        case Op::Jump: p += 2 + 2 * Read<uint16_t>(p); break;
        case Op::Goto: nextstmt = ImageOfKey(Inline32(p)); return Outcome::Jump;
        case Op::ForPush: {
            auto* variable = static_cast<LoopNumber*>(bound[s].address);
            MakeRoomForFor(variable);
            StoreNumber(variable, bound[s].type, stack[top--]);
            break;
        }
        case Op::ForStart: {
            ForStackEntry loop;
            loop.var_ptr = static_cast<LoopNumber*>(bound[s].address);
            loop.var_type = static_cast<uint8_t>(bound[s].type);
            loop.level = static_cast<uint8_t>(g_LocalIndex);
            loop.limit = AsLoopNumber(stack[top - 1], loop.var_type);
            loop.step = AsLoopNumber(stack[top], loop.var_type);
            top -= 2;
            loop.loop_start = end + 1;
            loop.next_stmt = ImageOfKey(Inline32(p));
            if (loop.InRange()) {
                g_forstack[g_forindex++] = loop;
                break;
            }
            nextstmt = StatementEnd(loop.next_stmt);
            return Outcome::Jump;
        }
        case Op::CallFunction: {
            Text call = start + s;
            const int function = FindSubFun(call, true);
            if (function < 0)
                error("Internal fault 1(sorry)");
            // The statement uses no variable after the call (the compiler sees to it), so what the FUNCTION does to
            // variables concerns it no more than it concerns the text, which has also looked up the ones before.
            stack[++top] = DefinedFun(call, function);
            break;
        }
        case Op::Next:
            for (int index = g_forindex - 1; index >= 0; --index) {
                if (g_forstack[index].next_stmt == token) {
                    if (const Text again = StepForLoops(index)) {
                        nextstmt = again;
                        return Outcome::Jump;
                    }
                    return Outcome::Sequence;
                }
            }
            return Outcome::FallBack;
        case Op::DoPush:
            MakeRoomForDo(end);
            do_test = s ? start + s : nullptr;
            do_flags = Read<uint16_t>(p);
            p += 2;
            do_loop = ImageOfKey(Inline32(p));
            break;
        case Op::DoTest: {
            const bool until = do_flags & 1;
            if (s && stack[top--].IsTrue() == until) {
                nextstmt = StatementEnd(do_loop);
                return Outcome::Jump;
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
            if (s == kLoopDoCondition)
                repeats = !loop.cond || stack[top--].IsTrue() != loop.is_until;
            else if (s != kLoopAlways)
                repeats = stack[top--].IsTrue() != bool(s & kLoopUntil);
            if (repeats) {
                nextstmt = loop.do_stmt;
                return Outcome::Jump;
            }
            g_doindex = loop_index;
            return Outcome::Sequence;
        }
        case Op::Element:
        case Op::ElementAddress: {
            const int count = Read<uint16_t>(p);
            p += 2;
            std::array<int32_t, 5> subscripts;
            for (int i = 0; i < count; ++i)
                subscripts[i] = SubscriptOf(stack[top - count + 1 + i]);
            top -= count;
            uint8_t* const element = ElementAt(*static_cast<VarSlot*>(bound[s].address), subscripts.data(), count);
            const int type = bound[s].type;
            if (static_cast<Op>(word & 0xFF) == Op::Element)
                stack[++top] = LoadValue(element, type);
            else
                stack[++top] = {.s = element, .type = type};
            break;
        }
        case Op::StoreAt:
            StoreNumber(const_cast<uint8_t*>(stack[top - 1].s), stack[top - 1].type, stack[top]);
            top -= 2;
            break;
        case Op::ExitFor:
            if (g_forindex == 0)
                return Outcome::FallBack;
            nextstmt = StatementEnd(g_forstack[--g_forindex].next_stmt);
            return Outcome::Jump;
        case Op::ExitDo:
            if (g_doindex == 0)
                return Outcome::FallBack;
            nextstmt = StatementEnd(g_dostack[--g_doindex].loop_stmt);
            return Outcome::Jump;
        case Op::Increment: {
            const Value amount = stack[top--];
            if (bound[s].type == kTypeInteger)
                *static_cast<int64_t*>(bound[s].address) += amount.AsInteger();
            else
                *static_cast<double*>(bound[s].address) += amount.AsFloat();
            break;
        }
        case Op::Return:
            if (gosubindex == 0 || !gosubstack[gosubindex - 1])
                return Outcome::FallBack; // whose handler reports it
            PopCallFrame();
            nextstmt = gosubstack[gosubindex];
            CurrentLinePtr = errorstack[gosubindex];
            return Outcome::Jump;
        case Op::EndFunction:
            if (gosubindex == 0 || gosubstack[gosubindex - 1])
                return Outcome::FallBack;
            nextstmt = kEmptyText; // which ends the statement loop that runs the body
            return Outcome::Jump;
        default: return Outcome::FallBack;
        }
    }
}

// The stream gives way to the statement loop where that does more than run statements.
bool TextPathWanted()
{
    return TraceOn || OptionErrorSkip != kOnErrorAbort || qln_dbg_on.load(std::memory_order_relaxed);
}

// The statement loop's work between two statements. Returns where to go on, which an interrupt may have changed.
Text Between(Text next)
{
    nextstmt = next;
    FinishStatement();
    return nextstmt;
}

const uint8_t* SkipInlineParts(const uint8_t* at)
{
    while ((Read<uint16_t>(at) & (0xFF | kInlinePart)) == (kStatementRecord | kInlinePart))
        [[unlikely]] at += RecordView{at}.size();
    return at;
}

} // namespace

void ForgetLoopTargets()
{
    record_caches.fill({});
}

} // namespace stream

using namespace stream;

Text RunStream(Text p)
{
    if (TextPathWanted())
        return p;
    const uint8_t* at = RBFind(p);
    if (!at)
        return p;
    bool first = true;
    for (;;) {
        // Each field once: the record is bytes, which any store may alias.
        const uint16_t flags = Read<uint16_t>(at);
        const Text start = ImageOfKey(Read<uint32_t>(at + 2));
        if (!first) {
            const Text next = Between(start);
            if (next != start) { // an interrupt routine
                at = RBFind(next);
                if (!at)
                    return next;
                first = true;
                continue;
            }
            if (TextPathWanted())
                return start;
        }
        first = false;
        if ((flags & 0xFF) == kEndRecord)
            return start;
        if (flags & kStartsLine)
            NoteLine(start);

        const RecordView record{at};
        const int tail = record.tail();
        const Text end = start + at[tail + 1];
        const int size = tail + 2 + (flags & kHasCode ? 2 + 2 * Read<uint16_t>(at + tail + 2) : 0);
        nextstmt = end;
        RecordCache* cache = nullptr;
        Outcome outcome = Outcome::FallBack;
        if (flags & kHasCode) {
            cache = &CacheOf(at);
            outcome = Run(record, *cache, start, end);
        }
        if (outcome == Outcome::FallBack) {
            ++RBRan;
            nextstmt = end;
            DispatchStatement(start + at[7]);
        } else {
            ++RBCode;
            CountCommand(Read<uint16_t>(at + 8)); // so that a profile does not depend on what was compiled
        }
        if (nextstmt == end) {
            at = SkipInlineParts(at + size);
            continue;
        }
        if (!cache)
            cache = &CacheOf(at);
        if (cache->record == at && cache->jumped_to == nextstmt && cache->target) {
            at = cache->target;
            continue;
        }
        const uint8_t* const from = at;
        at = RBFind(nextstmt);
        if (at && cache->record == from) {
            cache->jumped_to = nextstmt;
            cache->target = at;
        }
        if (!at) {
            const Text target = nextstmt;
            const Text next = Between(target);
            if (next == target || !(at = RBFind(next)))
                return next;
            first = true;
        }
    }
}

} // namespace fw
