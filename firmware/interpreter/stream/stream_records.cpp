#include "firmware/interpreter/stream/stream_records.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>

#include "firmware/interpreter/calls/call_stack.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/kept_copies.h"
#include "firmware/interpreter/stream/stream.h"
#include "firmware/interpreter/stream/stream_operations.h"
#include "firmware/interpreter/variable_access.h"

namespace fw::stream {

constinit std::array<RecordCache, kRecordCaches> record_caches = {};
constinit std::array<DecodedCode, kRecordCaches> record_code = {};
constinit std::array<BindingCanons, kRecordCaches> record_canons = {};
constinit std::array<FramePlaces, kRecordCaches> record_places = {};
constinit const uint8_t* cached_image = nullptr;

namespace {

// The levels that the copies of records whose code calls a FUNCTION take in turn: more than the call stack holds.
constexpr int kPinnedLevels = 64;
static_assert(kCallStackSize + 8 <= kPinnedLevels);
constinit std::array<RecordCache, kPinnedLevels> pinned_records = {};
constinit std::array<DecodedCode, kPinnedLevels> pinned_code = {};

} // namespace

namespace {

const uint8_t* SkipInlineParts(const uint8_t* at)
{
    while ((Read<uint16_t>(at) & (0xFF | kInlinePart)) == (kStatementRecord | kInlinePart))
        [[unlikely]] at += StreamRecord{at}.size();
    return at;
}

// The words that follow the operation word `word` of the image, or -1 for a number that no operation has.
int InlineWords(const uint16_t* word)
{
    const int operand = word[0] >> 8;
    switch (static_cast<Op>(word[0] & 0xFF)) {
    case Op::End: case Op::Load: case Op::Store: case Op::ToFloat: case Op::ToInteger: case Op::SecondToFloat:
    case Op::SecondToInteger: case Op::AddFloat: case Op::AddInteger: case Op::SubtractFloat: case Op::SubtractInteger:
    case Op::MultiplyFloat: case Op::MultiplyInteger: case Op::FloatOperator: case Op::IntegerOperator:
    case Op::NegateFloat: case Op::NegateInteger: case Op::NotFloat: case Op::NotInteger: case Op::Invert:
    case Op::ForPush: case Op::DoTest: case Op::LoopFind: case Op::LoopDecide: case Op::Next: case Op::CompareFloat:
    case Op::CompareInteger: case Op::Logic: case Op::Index: case Op::StoreAt: case Op::ExitFor: case Op::ExitDo:
    case Op::Return: case Op::EndFunction: case Op::Selector: case Op::SelectEqual: case Op::SelectRange:
    case Op::LoadString: case Op::StringOperator: case Op::StoreString: case Op::ContinueFor: case Op::Function:
    case Op::DefaultCheck: case Op::LoadAt: case Op::AddFloatUnchecked: case Op::AppendString: case Op::LocalSet:
    case Op::CallFunctionText: case Op::LoadSlot: case Op::StoreAtHeld:
        return 0;
    case Op::ShadowValue: case Op::ShadowCond: case Op::JumpIfZeroFloat: case Op::JumpIfZeroInteger: case Op::Jump:
    case Op::Element: case Op::ElementAddress: case Op::CompareJumpInteger: case Op::CompareJumpFloat:
    case Op::CallSubText:
        return 1;
    case Op::Goto: case Op::ForStart: case Op::SetLine: case Op::Choose: case Op::LocalValue: case Op::Gosub:
        return 2;
    case Op::ShadowCondAt: case Op::DoPush:
        return 3;
    case Op::Constant: case Op::AddIntegerConstant: case Op::SubtractIntegerConstant:
    case Op::MultiplyIntegerConstant: case Op::IntegerOperatorConstant: case Op::AddFloatConstant:
    case Op::SubtractFloatConstant: case Op::MultiplyFloatConstant: case Op::FloatOperatorConstant:
        return 4;
    case Op::CompareJumpIntegerConstant: case Op::CompareJumpFloatConstant:
        return 5;
    case Op::StringLiteral: case Op::Static:
        return operand;
    case Op::SpliceFunction: case Op::SpliceCommand:
        return 1 + operand;
    case Op::Local:
        return 2 * operand;
    case Op::CallSub: case Op::CallFunction:
        return (8 + 2 * std::popcount(word[4])) / 2;
    default:
        return -1;
    }
}

Op OpOf(uint16_t word)
{
    return static_cast<Op>(word & 0xFF);
}

// An integer index and the element that it selects with `indices` indices in all.
bool IntegerIndex(const uint16_t* words, int left, int indices)
{
    return left >= 4 && words[0] == Word(Op::Index) &&
           (OpOf(words[1]) == Op::Element || OpOf(words[1]) == Op::ElementAddress) && words[2] == indices;
}

bool OneIntegerIndex(const uint16_t* words, int left)
{
    return IntegerIndex(words, left, 1);
}

bool SecondIntegerIndex(const uint16_t* words, int left)
{
    return IntegerIndex(words, left, 2);
}

constexpr uint8_t kDivide = static_cast<uint8_t>(Operator::Divide);

// The comparison of `form` whose relation is the operand of `word`, or 0 for a relation that none has.
uint8_t WithRelation(Fused form, uint16_t word)
{
    const int relation = word >> 8;
    return relation < kRelations ? static_cast<uint8_t>(static_cast<int>(form) + relation) : 0;
}

// IntegerOperatorConstant at `words` as an operation that needs no check of its literal, or 0. `load` asks for the
// form that first loads a variable.
uint8_t PlainDivision(const uint16_t* words, int left, bool load)
{
    if (left < 5 || OpOf(words[0]) != Op::IntegerOperatorConstant)
        return 0;
    int64_t divisor;
    std::memcpy(&divisor, words + 1, sizeof divisor);
    if (divisor == 0 || divisor == -1)
        return 0;
    const auto fused = [](Fused f) { return static_cast<uint8_t>(f); };
    switch (static_cast<Operator>(words[0] >> 8)) {
    case Operator::Mod: return fused(load ? Fused::LoadModConstant : Fused::ModConstant);
    case Operator::DivideInteger: return fused(load ? Fused::LoadDivideIntegerConstant : Fused::DivideIntegerConstant);
    default: return 0;
    }
}

// What the operations from `words` on may be fused into, or 0.
uint8_t FusedFor(const uint16_t* words, int left)
{
    const Op op = OpOf(words[0]);
    const Op next = left >= 2 ? OpOf(words[1]) : Op::End;
    const auto fused = [](Fused f) { return static_cast<uint8_t>(f); };
    switch (op) {
    case Op::CompareJumpInteger: return WithRelation(Fused::CompareJumpIntegerRelations, words[0]);
    case Op::CompareJumpIntegerConstant: return WithRelation(Fused::CompareJumpIntegerConstantRelations, words[0]);
    case Op::CompareJumpFloat: return WithRelation(Fused::CompareJumpFloatRelations, words[0]);
    case Op::CompareJumpFloatConstant: return WithRelation(Fused::CompareJumpFloatConstantRelations, words[0]);
    case Op::IntegerOperatorConstant: return PlainDivision(words, left, false);
    case Op::CompareInteger: return WithRelation(Fused::CompareIntegerRelations, words[0]);
    case Op::CompareFloat: return WithRelation(Fused::CompareFloatRelations, words[0]);
    case Op::SpliceFunction: return DirectStringFunction(words, left) ? fused(Fused::StringFunction) : 0;
    case Op::LoadSlot: return next == Op::LoadSlot ? fused(Fused::LoadSlotSlot) : 0;
    case Op::Logic: return left >= 3 && next == Op::JumpIfZeroInteger ? fused(Fused::LogicJump) : 0;
    case Op::FloatOperator: return words[0] >> 8 == kDivide ? fused(Fused::DivideFloat) : 0;
    case Op::FloatOperatorConstant: return words[0] >> 8 == kDivide ? fused(Fused::DivideFloatConstant) : 0;
    case Op::MultiplyFloat:
        if (left >= 2 && words[1] == Word(Op::AddFloat))
            return fused(Fused::MultiplyAddFloat);
        return left >= 2 && words[1] == Word(Op::SubtractFloat) ? fused(Fused::MultiplySubtractFloat) : 0;
    case Op::Constant:
        if (left >= 6 && OpOf(words[5]) == Op::CompareInteger)
            return WithRelation(Fused::CompareIntegerConstantRelations, words[5]);
        if (left >= 6 && OpOf(words[5]) == Op::CompareFloat)
            return WithRelation(Fused::CompareFloatConstantRelations, words[5]);
        if (left >= 7 && OpOf(words[5]) == Op::Store && words[6] == Word(Op::End))
            return fused(Fused::ConstantStoreEnd);
        return left >= 7 && words[5] == Word(Op::StoreAt) && words[6] == Word(Op::End) ? fused(Fused::ConstantStoreAtEnd)
                                                                                        : 0;
    default: break;
    }
    if (op == Op::Load) {
        if (OneIntegerIndex(words + 1, left - 1))
            return fused(OpOf(words[2]) == Op::Element ? Fused::LoadElement : Fused::LoadElementAddress);
        if (left >= 6 && words[1] == Word(Op::Index) && OpOf(words[2]) == Op::Load && SecondIntegerIndex(words + 3, left - 3))
            return fused(OpOf(words[4]) == Op::Element ? Fused::LoadLoadElement2 : Fused::LoadLoadElementAddress2);
        if (SecondIntegerIndex(words + 1, left - 1))
            return fused(OpOf(words[2]) == Op::Element ? Fused::LoadElement2 : Fused::LoadElementAddress2);
        if (left >= 3 && next == Op::Load && words[2] == Word(Op::MultiplyFloat)) {
            if (left >= 4 && words[3] == Word(Op::AddFloat))
                return fused(Fused::LoadLoadMultiplyAddFloat);
            if (left >= 4 && words[3] == Word(Op::SubtractFloat))
                return fused(Fused::LoadLoadMultiplySubtractFloat);
            return fused(Fused::LoadLoadMultiplyFloat);
        }
        if (left >= 3 && next == Op::Load) {
            if (OpOf(words[2]) == Op::CompareInteger)
                if (const uint8_t compare = WithRelation(Fused::LoadLoadCompareIntegerRelations, words[2]))
                    return compare;
            if (OpOf(words[2]) == Op::CompareJumpInteger)
                if (const uint8_t compare = WithRelation(Fused::LoadLoadCompareJumpIntegerRelations, words[2]))
                    return compare;
        }
        switch (next) {
        case Op::Load: return fused(Fused::LoadLoad);
        case Op::AddFloat: return fused(Fused::LoadAddFloat);
        case Op::SubtractFloat: return fused(Fused::LoadSubtractFloat);
        case Op::MultiplyFloat: return fused(Fused::LoadMultiplyFloat);
        case Op::AddInteger: return fused(Fused::LoadAddInteger);
        case Op::SubtractInteger: return fused(Fused::LoadSubtractInteger);
        case Op::MultiplyInteger: return fused(Fused::LoadMultiplyInteger);
        case Op::AddIntegerConstant: return fused(Fused::LoadAddIntegerConstant);
        case Op::SubtractIntegerConstant: return fused(Fused::LoadSubtractIntegerConstant);
        case Op::MultiplyIntegerConstant: return fused(Fused::LoadMultiplyIntegerConstant);
        case Op::IntegerOperatorConstant:
            if (const uint8_t plain = PlainDivision(words + 1, left - 1, true))
                return plain;
            return fused(Fused::LoadIntegerOperatorConstant);
        case Op::CompareJumpIntegerConstant: return WithRelation(Fused::LoadCompareJumpIntegerConstantRelations, words[1]);
        case Op::Index: return words[1] == Word(Op::Index) ? fused(Fused::LoadIndex) : 0;
        case Op::Constant:
            return left >= 7 && OpOf(words[6]) == Op::CompareInteger
                       ? WithRelation(Fused::LoadCompareIntegerConstantRelations, words[6])
                       : 0;
        default: return 0;
        }
    }
    if (OneIntegerIndex(words, left))
        return fused(OpOf(words[1]) == Op::Element ? Fused::IndexElement : Fused::IndexElementAddress);
    if (SecondIntegerIndex(words, left))
        return fused(OpOf(words[1]) == Op::Element ? Fused::IndexElement2 : Fused::IndexElementAddress2);
    if (left >= 2 && next == Op::End && words[1] == Word(Op::End)) {
        if (op == Op::Store)
            return fused(Fused::StoreEnd);
        if (words[0] == Word(Op::StoreAt))
            return fused(Fused::StoreAtEnd);
    }
    return 0;
}

// What follows a record: an END FUNCTION alone in its record, one behind a record of an End alone, or one that the
// Goto alone of the record that follows leads to.
enum class Ending { kOther, kEndFunctionNext, kEndFunctionThrough, kEndFunctionElse };

// The ends of a record that `ending` follows.
uint8_t EndingFunction(uint8_t fused, Ending ending)
{
    // The three ends in the order End, StoreEnd, ConstantStoreEnd, for each ending.
    const auto of = [ending](Fused next, Fused through, Fused past_else) {
        return static_cast<uint8_t>(ending == Ending::kEndFunctionNext      ? next
                                    : ending == Ending::kEndFunctionThrough ? through
                                                                            : past_else);
    };
    switch (fused) {
    case static_cast<uint8_t>(Op::End):
        return of(Fused::EndFunctionNext, Fused::EndFunctionThrough, Fused::EndFunctionElse);
    case static_cast<uint8_t>(Fused::StoreEnd):
        return of(Fused::StoreEndFunctionNext, Fused::StoreEndFunctionThrough, Fused::StoreEndFunctionElse);
    case static_cast<uint8_t>(Fused::ConstantStoreEnd):
        return of(Fused::ConstantStoreEndFunctionNext, Fused::ConstantStoreEndFunctionThrough,
                  Fused::ConstantStoreEndFunctionElse);
    default: return fused;
    }
}

// Rewrites the operation words of `words` whose work may be done together with the operations after them, and those
// that end the record with the END FUNCTION of `ending`. Where a number that no operation has is met, the code falls
// back at once, as it would have when it got there, and false is returned.
bool FuseOperations(uint16_t* words, int count, Ending ending)
{
    std::array<uint16_t, kMaxCodeWords> image;
    std::copy_n(words, count, image.data());
    int calls = 0; // of FUNCTIONs
    int last_call = 0;
    for (int at = 0; at < count;) {
        const int length = InlineWords(image.data() + at);
        if (length < 0 || at + 1 + length > count) {
            words[0] = static_cast<uint16_t>(kNoOperation);
            return false;
        }
        uint8_t fused = FusedFor(image.data() + at, count - at);
        if (OpOf(image[at]) == Op::CallFunction) {
            ++calls;
            last_call = at;
        }
        if (ending != Ending::kOther)
            fused = EndingFunction(fused ? fused : static_cast<uint8_t>(image[at]), ending);
        if (fused)
            words[at] = static_cast<uint16_t>((image[at] & 0xFF00) | fused);
        at += 1 + length;
    }
    // The last of several calls goes on by a fetch of its own, as it is the one whose operation after it differs most
    // from those after the others: the rest of the value, where theirs are the next call's arguments.
    if (calls > 1)
        words[last_call] =
            static_cast<uint16_t>((image[last_call] & 0xFF00) | static_cast<uint8_t>(Fused::CallFunctionAgain));
    return true;
}

// Whether operations that go on in the record make variables, so that the generation that it began under may change
// before a FUNCTION is called.
bool RenewsGeneration(const uint16_t* words, int count)
{
    for (int at = 0, length = 0; at < count; at += 1 + length) {
        const Op op = OpOf(words[at]);
        if (op == Op::Local || op == Op::LocalValue || op == Op::Static || (length = InlineWords(words + at)) < 0)
            return true;
    }
    return false;
}

// Where a compiled record's code begins, and how many words it has.
const uint8_t* CodeOf(const StreamRecord& record, int& words)
{
    const uint8_t* const code = record.code();
    const int bindings = Read<uint16_t>(code) & 0xFF;
    const uint8_t* operations = code + 6 + 4 * bindings;
    if (reinterpret_cast<uintptr_t>(operations) % 4 == 2)
        operations += 2;
    operations += 4 * bindings;
    words = std::clamp(static_cast<int>(code + 2 * record.code_words() - operations) / 2, 0, kMaxCodeWords);
    return operations;
}

// Whether the record at `at` has the one operation `op`, and no variables.
bool Alone(const uint8_t* at, Op op)
{
    const StreamRecord record{at};
    if (record.type() != kStatementRecord || !record.compiled() || (Read<uint16_t>(record.code()) & 0xFF) != 0)
        return false;
    int words = 0;
    const uint8_t* const operations = CodeOf(record, words);
    return words == 1 && Read<uint16_t>(operations) == Word(op);
}

// Whether the record at `at` is an END FUNCTION's (or EXIT FUNCTION's) alone.
bool LoneEndFunction(const uint8_t* at)
{
    return Alone(at, Op::EndFunction);
}

// Whether the record at `at` is a Goto alone, as an ELSE's or ELSEIF's after the branch above it, that leads to an END
// FUNCTION alone in its record.
bool GotoEndFunctionAlone(const uint8_t* at)
{
    const StreamRecord record{at};
    if (record.type() != kStatementRecord || !record.compiled() || (Read<uint16_t>(record.code()) & 0xFF) != 0)
        return false;
    int words = 0;
    const uint8_t* const operations = CodeOf(record, words);
    if (words != 3 || Read<uint16_t>(operations) != Word(Op::Goto))
        return false;
    const uint8_t* const target = RBFind(
        RBImage(Read<uint16_t>(operations + 2) | static_cast<uint32_t>(Read<uint16_t>(operations + 4)) << 16));
    return target && LoneEndFunction(target);
}

Ending EndingAfter(const uint8_t* following)
{
    if (LoneEndFunction(following))
        return Ending::kEndFunctionNext;
    if (Alone(following, Op::End) && LoneEndFunction(SkipInlineParts(following + StreamRecord{following}.size())))
        return Ending::kEndFunctionThrough;
    if (GotoEndFunctionAlone(following))
        return Ending::kEndFunctionElse;
    return Ending::kOther;
}

// Whether the operations can take no temporary memory: numbers, their variables and elements, and jumps.
bool TakesNoTemporaryMemory(const uint16_t* words, int count)
{
    for (int at = 0; at < count; at += 1 + InlineWords(words + at)) {
        switch (OpOf(words[at])) {
        case Op::End: case Op::Load: case Op::Store: case Op::Constant: case Op::ToFloat: case Op::ToInteger:
        case Op::SecondToFloat: case Op::SecondToInteger: case Op::AddFloat: case Op::AddInteger:
        case Op::SubtractFloat: case Op::SubtractInteger: case Op::MultiplyFloat: case Op::MultiplyInteger:
        case Op::FloatOperator: case Op::IntegerOperator: case Op::NegateFloat: case Op::NegateInteger:
        case Op::NotFloat: case Op::NotInteger: case Op::Invert: case Op::JumpIfZeroFloat:
        case Op::JumpIfZeroInteger: case Op::Jump: case Op::Goto: case Op::Gosub: case Op::Next: case Op::CompareFloat:
        case Op::CompareInteger: case Op::Logic: case Op::Index: case Op::Element: case Op::ElementAddress:
        case Op::StoreAt: case Op::LoadAt: case Op::AddFloatUnchecked: case Op::LoadSlot: case Op::AddIntegerConstant:
        case Op::SubtractIntegerConstant: case Op::MultiplyIntegerConstant: case Op::IntegerOperatorConstant:
        case Op::AddFloatConstant: case Op::SubtractFloatConstant: case Op::MultiplyFloatConstant:
        case Op::FloatOperatorConstant: case Op::CompareJumpInteger: case Op::CompareJumpIntegerConstant:
        case Op::CompareJumpFloat: case Op::CompareJumpFloatConstant:
            break;
        default:
            return false;
        }
    }
    return true;
}

// Whether the operations may run other records before they end: a FUNCTION called, or a built-in function or
// command that its handler runs. A SUB's call only begins the SUB, whose records run once this record has ended.
RunsRecords MayRunRecords(const uint16_t* words, int count, bool calls)
{
    if (!calls)
        return kRunsNone;
    bool sub_call = false;
    bool functions = false;
    for (int at = 0, length = 0; at < count; at += 1 + length) {
        switch (OpOf(words[at])) {
        case Op::CallSub: case Op::CallSubText: sub_call = true; break;
        case Op::CallFunction: case Op::CallFunctionText: functions = true; break;
        case Op::SpliceFunction:
            if (!DirectStringFunction(words + at, count - at))
                return kRunsAny;
            break;
        case Op::SpliceCommand: case Op::Function:
            return kRunsAny;
        default: break;
        }
        if ((length = InlineWords(words + at)) < 0)
            return kRunsAny;
    }
    if (functions)
        return kRunsFunctions;
    return sub_call ? kRunsNone : kRunsAny; // whatever else made the compiler say so
}

// The canon of the name of a binding's symbol, or -1.
[[gnu::always_inline]] inline int CanonOf(uint16_t symbol)
{
    int id = symbol & kSymbolIdMask;
    if (symbol & kSymbolInLibrary)
        id += SymCanonLibBase;
    else if (id >= SymCanonLibBase)
        return -1;
    return SymCanonById(id);
}

// The slot that the name of `canon` stands for at the running level, or null.
[[gnu::always_inline]] inline VarSlot* SlotOf(int canon)
{
    const int index = BoundSlotIndex(SymBindings[canon]);
    return index == kNoSlot ? nullptr : g_slotrec[index];
}

// Where the code finds the variable of `slot`, which passes the checks of a reference with this use.
[[gnu::always_inline]] inline void* AddressIn(VarSlot* slot, uint16_t use)
{
    if (bool(use & kUseArray) != slot->IsArray())
        return nullptr;
    const int type = use & (kTypeNumber | kTypeString);
    return use & (kUseArray | kUseSlot) || type == kTypeString ? static_cast<void*>(slot) : slot->Data();
}

// Whether a variable of type `type` passes the checks of a reference that one of type `known` has passed: the
// checks do not look at whether its storage belongs to another variable, as a parameter's does at one depth of a
// recursion and not at the next.
[[gnu::always_inline]] inline bool SameChecks(uint8_t type, uint8_t known)
{
    return ((type ^ known) & ~kTypeReference) == 0 && known != 0;
}

// What the compiler assumed of a variable, checked against the one the running code sees under the name of `canon`:
// its address, or null. `known_type` is the type of the variable that passed the checks the last time, which the
// call updates.
[[gnu::always_inline]] inline void* Resolve(int canon, uint16_t symbol, uint16_t use, uint8_t& known_type)
{
    VarSlot* const slot = SlotOf(canon);
    if (!slot)
        return nullptr;
    const int type = use & (kTypeNumber | kTypeString);
    // Whether the reference may name the variable depends on the variable only through its type, which a slot of the
    // type that passed before passes again.
    if (!SameChecks(slot->type, known_type)) {
        static constexpr int kNamedTypes[] = {0, kTypeFloat, kTypeInteger, kTypeString};
        const int suffix_type = kNamedTypes[(symbol >> kNamedTypeShift) & 3];
        if ((slot->type & kTypeStruct) || !SuffixFits(*slot, suffix_type) || slot->ValueType() != type ||
            ((symbol & kSymbolWritten) && slot->IsConstant()) || ((use & kUseConstant) && !slot->IsConstant()))
            return nullptr;
        known_type = slot->type;
    }
    return AddressIn(slot, use);
}

// The addresses of a record's variables from the one at `first` on, their canons known, each checked in full.
[[gnu::noinline]] bool ResolveKnownFrom(RecordCache& cache, int first)
{
    const BindingCanons& canons = *cache.canons;
    const uint8_t* entry = cache.entries + 4 * first;
    for (int i = first; i < cache.binding_count; ++i, entry += 4) {
        const uint16_t symbol = Read<uint16_t>(entry);
        if (!(cache.bound[i] = Resolve(canons[i], symbol, Read<uint16_t>(entry + 2), cache.known_types[i])))
            return false;
    }
    return true;
}

// ResolveAll's full way, which also finds and keeps the canons of an entry of `record_caches`.
[[gnu::noinline]] bool ResolveAnew(RecordCache& cache, bool copy)
{
    if (cache.known_default != DefaultType) {
        cache.known_types.fill(0);
        cache.known_default = static_cast<uint8_t>(DefaultType);
    }
    BindingCanons* const canons = copy ? nullptr : &record_canons[&cache - record_caches.data()];
    if (!copy)
        cache.canons = nullptr; // until they are all known
    const uint8_t* entry = cache.entries;
    uint16_t plain_scalars = 0;
    for (int i = 0; i < cache.binding_count; ++i, entry += 4) {
        const uint16_t symbol = Read<uint16_t>(entry);
        const uint16_t use = Read<uint16_t>(entry + 2);
        const int canon = CanonOf(symbol);
        if (canon < 0) {
            cache.bound[i] = nullptr;
            return false;
        }
        if (canons)
            (*canons)[i] = static_cast<int16_t>(canon);
        if (!(use & (kUseArray | kUseSlot)) && (use & (kTypeNumber | kTypeString)) != kTypeString)
            plain_scalars |= 1 << i;
        if (!(cache.bound[i] = Resolve(canon, symbol, use, cache.known_types[i])))
            return false;
    }
    if (!copy) {
        // What the quick way below needs besides the canons, known with them.
        cache.plain_scalars = plain_scalars;
        cache.canons = canons;
        cache.canons_globals = SymBindGenG;
    }
    return true;
}

} // namespace

// Whether the operations can raise no error: variables, literals and the arithmetic, logic and comparisons that can
// neither overflow nor divide by zero, and the lengths and codes of strings.
bool CannotRaise(const uint16_t* words, int count)
{
    for (int at = 0, length = 0; at < count; at += 1 + length) {
        if ((length = InlineWords(words + at)) < 0 || at + 1 + length > count)
            return false;
        switch (OpOf(words[at])) {
        case Op::Load: case Op::LoadString: case Op::LoadSlot: case Op::Constant: case Op::StringLiteral:
        case Op::ToFloat: case Op::SecondToFloat: case Op::AddInteger: case Op::SubtractInteger:
        case Op::MultiplyInteger: case Op::AddIntegerConstant: case Op::SubtractIntegerConstant:
        case Op::MultiplyIntegerConstant: case Op::Logic: case Op::CompareFloat: case Op::CompareInteger:
        case Op::NegateFloat: case Op::NegateInteger: case Op::NotFloat: case Op::NotInteger: case Op::Invert:
            break;
        case Op::IntegerOperatorConstant:
            if (!PlainDivision(words + at, count - at, false))
                return false;
            break;
        case Op::SpliceFunction: {
            const uint8_t token = static_cast<uint8_t>(words[at + 1] >> 8);
            if ((token != GetTokenValue("Asc(") && token != GetTokenValue("Len(")) ||
                !DirectStringFunction(words + at, count - at))
                return false;
            break;
        }
        default:
            return false;
        }
    }
    return true;
}

// The Gotos among the operations of the image at `image`, in their decoded form `words` that FuseOperations took, that
// lead to an END FUNCTION alone in its record.
void FuseGotosEndingFunction(uint16_t* words, const uint8_t* image, int count)
{
    std::array<uint16_t, kMaxCodeWords> original;
    std::memcpy(original.data(), image, 2 * count);
    for (int at = 0; at < count; at += 1 + InlineWords(original.data() + at)) {
        if (OpOf(original[at]) != Op::Goto)
            continue;
        const uint8_t* const target = RBFind(RBImage(original[at + 1] | static_cast<uint32_t>(original[at + 2]) << 16));
        if (target && LoneEndFunction(target))
            words[at] = static_cast<uint16_t>((original[at] & 0xFF00) | static_cast<uint8_t>(Fused::GotoEndFunction));
    }
}

[[gnu::noinline]] void Decode(RecordCache& cache, const uint8_t* at)
{
    const StreamRecord record{at};
    cache = {};
    cache.record = at;
    cache.flags = record.flags();
    cache.start = RBImage(record.key());
    cache.generation = kUnknown;
    if (record.type() == kEndRecord)
        return;
    cache.end = cache.start + record.end_offset();
    cache.command_offset = record.command_offset();
    cache.token = cache.start + cache.command_offset;
    cache.command = record.kind() == kCommandKind ? record.command() : kNoCommand;
    cache.following = SkipInlineParts(at + record.size());
    cache.following_entry = EntryFor(cache.following);
    if (!record.compiled())
        return;
    const uint8_t* const code = record.code();
    const uint16_t header = Read<uint16_t>(code);
    cache.binding_count = header & 0xFF;
    cache.entries = code + 6;
    const uint8_t* const operations = CodeOf(record, cache.code_words);
    DecodedCode& decoded = record_code[&cache - record_caches.data()];
    uint16_t* const words = decoded.data() + 1;
    std::memcpy(words, operations, 2 * cache.code_words);
    cache.keeps_memory = TakesNoTemporaryMemory(words, cache.code_words);
    cache.calls = MayRunRecords(words, cache.code_words, header & kCodeCalls);
    // Code that only calls FUNCTIONs goes on a copy at its first call, so that a way through it that calls none, as a
    // recursion's last depth takes, makes none; other code that may run records makes it at once, as does code
    // whose generation may change before its first call.
    const bool pinned_at_once =
        cache.calls == kRunsAny || (cache.calls == kRunsFunctions && RenewsGeneration(words, cache.code_words));
    if (FuseOperations(words, cache.code_words, EndingAfter(cache.following)))
        FuseGotosEndingFunction(words, operations, cache.code_words);
    decoded[0] = static_cast<uint8_t>(Fused::PinRecord);
    cache.operations = reinterpret_cast<const uint8_t*>(pinned_at_once ? decoded.data() : words);
}

RecordCache& Pin(const RecordCache& cache)
{
    const int level = g_LocalIndex & (kPinnedLevels - 1);
    RecordCache& copy = pinned_records[level];
    copy = cache;
    if (cache.calls == kRunsAny) {
        DecodedCode& code = pinned_code[level];
        std::memcpy(code.data(), cache.operations, 2 * (cache.code_words + 1)); // PinRecord's word too
        copy.operations = reinterpret_cast<const uint8_t*>(code.data());
    }
    return copy;
}

namespace {

// The quick way of ResolveAll below, where the running level holds only the locals that a routine's ready frame made.
bool ResolveByNames(RecordCache& cache);

// The places among the level's locals of the record's variables other than arrays, once they have all been found by
// their names at a level that the frame `frame` made, from slot `first` on.
[[gnu::noinline]] bool NoteFramePlaces(RecordCache& cache, uint32_t frame, int first)
{
    if (!ResolveByNames(cache))
        return false;
    const BindingCanons& canons = *cache.canons;
    FramePlaces& places = record_places[&cache - record_caches.data()];
    bool all = true;
    bool slots = false;
    for (int i = 0; i < cache.binding_count; ++i) {
        const uint16_t use = Read<uint16_t>(cache.entries + 4 * i + 2);
        const int index = BoundSlotIndex(SymBindings[canons[i]]);
        const bool local = !(use & kUseArray) && index >= first && index - first < kPlacedSlot &&
                           g_slotrec[index]->level == g_LocalIndex;
        // Where AddressIn gives the slot, as for a string or a variable passed as itself.
        const bool slot = !(cache.plain_scalars >> i & 1);
        places[i] = local ? static_cast<uint8_t>((index - first) | (slot ? kPlacedSlot : 0)) : kNotInFrame;
        all = all && local;
        slots = slots || slot;
    }
    cache.places_frame = frame;
    cache.all_in_frame = !all ? 0 : slots ? kSlotsInFrame : kValuesInFrame;
    return true;
}

// The record's variables found by their names, or, with kPlaced, those of `places` by their places among the locals
// of a level from slot `first` on. Most variables are of a type that passed the checks before, as at every depth of a
// recursion; one of another type, and those after it, are checked in full.
template <bool kPlaced>
[[gnu::always_inline]] inline bool ResolveFrom(RecordCache& cache, const FramePlaces* places, int first)
{
    const BindingCanons& canons = *cache.canons;
    const uint8_t* entry = cache.entries;
    for (int i = 0; i < cache.binding_count; ++i, entry += 4) {
        if constexpr (kPlaced) {
            if (const uint8_t place = (*places)[i]; place != kNotInFrame) {
                VarSlot* const slot = g_slotrec[first + (place & ~kPlacedSlot)];
                cache.bound[i] = place & kPlacedSlot ? static_cast<void*>(slot) : slot->Data();
                continue;
            }
        }
        VarSlot* const slot = SlotOf(canons[i]);
        if (!slot || !SameChecks(slot->type, cache.known_types[i])) [[unlikely]]
            return ResolveKnownFrom(cache, i);
        // A number's value, as AddressIn finds it for such a use, without reading the use again.
        void* const address = cache.plain_scalars >> i & 1 ? (slot->IsArray() ? nullptr : slot->Data())
                                                            : AddressIn(slot, Read<uint16_t>(entry + 2));
        if (!(cache.bound[i] = address))
            return false;
    }
    return true;
}

bool ResolveByNames(RecordCache& cache)
{
    return ResolveFrom<false>(cache, nullptr, 0);
}

// Only the variables found by their places, the others being found already (RecordCache::outside_globals).
[[gnu::always_inline]] inline bool ResolveInFrameOnly(RecordCache& cache, const FramePlaces& places, int first)
{
    for (int i = 0; i < cache.binding_count; ++i) {
        if (const uint8_t place = places[i]; place != kNotInFrame) {
            VarSlot* const slot = g_slotrec[first + (place & ~kPlacedSlot)];
            cache.bound[i] = place & kPlacedSlot ? static_cast<void*>(slot) : slot->Data();
        }
    }
    return true;
}

// At a level that the frame `frame` made, from slot `first` on, where the record's variables are not all its locals:
// those that are found by their places, the others by their names. ResolveAll has seen that they were not found under
// the same globals at such a level before.
[[gnu::noinline]] bool ResolvePartlyInFrame(RecordCache& cache, uint32_t frame, int first)
{
    const bool found = cache.places_frame != frame
                           ? NoteFramePlaces(cache, frame, first)
                           : ResolveFrom<true>(cache, &record_places[&cache - record_caches.data()], first);
    cache.outside_globals = found && !g_KeptFactsOff ? SymBindGenG + 1 : 0;
    return found;
}

} // namespace

bool ResolveAll(RecordCache& cache, bool copy)
{
    if (copy || !cache.canons || cache.canons_globals != SymBindGenG || cache.known_default != DefaultType) [[unlikely]] {
        cache.outside_globals = 0;
        return ResolveAnew(cache, copy);
    }
    const LevelFrame* here = nullptr;
    if (const uint32_t frame = SymFrameHere(here)) {
        // Not while a local of the text's way lives at another level, where the globals are found by their names.
        if (cache.places_frame == frame && cache.outside_globals == SymBindGenG + 1 && cache.outside_globals != 0 &&
            SymTextLocals == 0)
            return ResolveInFrameOnly(cache, record_places[&cache - record_caches.data()], here->first);
        return ResolvePartlyInFrame(cache, frame, here->first);
    }
    cache.outside_globals = 0; // found here, where one of them may be a local
    return ResolveByNames(cache);
}

bool ResolveRecord(RecordCache& cache)
{
    return ResolveAll(cache);
}

namespace {

// For each pair of ways, which of them was filled last: 0 for neither since the cache was emptied, else 1 for the
// lower half's, 2 for the upper's.
constexpr int kWayPairs = kRecordCaches / 2;
constinit std::array<uint8_t, kWayPairs> filled_last = {};

} // namespace

[[gnu::noinline]] RecordCache* FindInWays(RecordCache* home, const uint8_t* record, const RecordCache* keep)
{
    const int index = static_cast<int>(home - record_caches.data());
    RecordCache* const other = &record_caches[index ^ kWayPairs];
    if (other->record == record)
        return other;
    uint8_t& last = filled_last[index & (kWayPairs - 1)];
    const uint8_t home_way = index < kWayPairs ? 1 : 2;
    // An empty entry first, then the one filled the longer ago, so that two records of a loop that take one entry keep
    // a way each.
    RecordCache* into = home;
    if (home == keep || (home->record && (!other->record || last == home_way)))
        into = other;
    if (into == keep)
        into = home;
    last = into == home ? home_way : 3 - home_way;
    Decode(*into, record);
    return into;
}

void ForgetLoopTargets()
{
    filled_last.fill(0);
    record_caches.fill({});
    cached_image = RBSlotBase();
}

} // namespace fw::stream
