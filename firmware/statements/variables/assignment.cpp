// LET, INC and CAT.

#include <cstring>
#include <string_view>
#include <utility>

#include "common/text/ascii.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/call_values.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/evaluator.h"
#include "firmware/interpreter/kept_expressions.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/operators.h"
#include "firmware/interpreter/program/position_cache.h"
#include "firmware/interpreter/program/type_table.h"
#include "firmware/interpreter/variable_access.h"
#include "firmware/interpreter/variables.h"
#include "firmware/system/profiler/profiler.h"
#include "firmware/statements/variables/placed_assignment.h"
#include "firmware/statements/variables/target_witness.h"

namespace fw {
namespace {

void RequireWritable(const Variable& variable)
{
    if (variable.slot->IsConstant()) [[unlikely]]
        StandardError(Err::CannotChangeConstant);
}

void RequireSameStructType(int a, int b)
{
    if (a != b)
        error("Structure types must match");
}

[[noreturn]] void RaiseNoAssignment()
{
    if (TextView(cmdline).find(static_cast<char>(tokenEQUAL)) != std::string_view::npos)
        SyntaxError();
    StandardError(Err::UnknownCommand);
}

void AssignStructure(const Variable& target, Text& p, const TargetWitness& witness)
{
    const Value value = evaluate(p);
    witness.RequireStillThere();
    if (value.type != kTypeStruct)
        error("Expected a structure value");
    if (g_ExprStructType >= 0)
        RequireSameStructType(g_ExprStructType, target.size);
    if (!value.s)
        error("No struct value");
    if (target.size >= g_structcnt)
        error("Invalid struct type");
    std::memmove(target.data, value.s, StructType(target.size).Size());
}

Variable FindWholeArray(Text text)
{
    const Variable array = FindVariable(text, kWholeArray | kMustExist);
    if (array.is_member)
        StandardError(Err::MemberArray);
    return array;
}

struct ArraySource {
    const void* data;
    int type;
    int size; // as in a slot
    int count;
};

// name() or a call of a FUNCTION that returns an array; moves `p` behind it.
ArraySource ReadArraySource(Text& p)
{
    if (!StartsName(*p))
        error("Expected an array");
    if (const int function = FindSubFun(p, true); function >= 0) {
        g_FunReturnArrayCount = -1;
        const Value result = DefinedFun(p, function);
        const int count = std::exchange(g_FunReturnArrayCount, 0);
        if (count < 1)
            error("Expected an array");
        return {result.s, static_cast<int>(result.type), 0, count};
    }
    const Variable array = FindWholeArray(p);
    if (!array.whole_array)
        error("Expected an array");
    p = array.end;
    return {array.data, array.type, array.size, array.slot->ElementCount()};
}

// target() = source
void cmd_let_arraycopy()
{
    const Variable target = FindWholeArray(cmdline);
    Text p = SkipSpaces(target.end);
    if (*p != tokenEQUAL)
        RaiseNoAssignment();
    RequireWritable(target);

    const TargetWitness witness(*target.slot);
    const ArraySource source = ReadArraySource(p = SkipSpaces(p + 1));
    witness.RequireStillThere();
    if (source.type != target.type)
        error("Incompatible type");
    if (target.IsString() && source.size != target.size)
        StandardError(Err::StringLength);
    if (target.type == kTypeStruct)
        RequireSameStructType(source.size, target.size);
    if (source.count != target.slot->ElementCount())
        StandardError(Err::ArraySizeMismatch);
    checkend(p);
    std::memmove(target.slot->Data(), source.data, source.count * target.slot->ElementSize());
}

} // namespace

// The target of an assignment, kept by the statement's place while the variables that its name can mean stay the
// same, in a SUB or FUNCTION too where its calls keep their locals' generation (KeptAtThisLevel): a scalar, or an
// element of a numeric array whose subscripts are numbers and integer variables, which is then worked out without
// reading the text. At a level that keeps nothing, as at every depth of a recursion, a scalar's name is found through
// its binding instead, and the slot taken where its type and OPTION DEFAULT are those that it was found with.
struct KnownTarget {
    uint64_t found;   // the BindingGeneration that the target was found in, or 0
    VarSlot* slot;    // the scalar, or the element's array
    ResolvedElement element;
    uint8_t dimensions; // the element's, 0 for a scalar, with kTrySource
    uint8_t expression; // the offset behind the "="
    int16_t canon;      // a scalar's binding once a level that keeps nothing has looked for it, or kCanonUnknown
    uint8_t slot_type;  // the scalar slot's type, as a reference or not
    uint8_t default_type;
    // The value's expression has no short form, and its place holds no kept form either, as where it calls a
    // FUNCTION: at a level that keeps nothing the evaluator reads it without looking for one, unless it is one of calls
    // alone (`lone_value`, its form in `lone`).
    bool text_value;
    bool lone_value;
    // Where a numeric scalar target is a local of a level that a routine's ready frame made, as at every depth of a
    // recursion: the ready frame (ReadyFrame::serial) for whose levels it is noted, or 0; the target's place among
    // such a level's locals; whether its short value's places are noted for that frame too, which is then read from
    // them (else its value has no short form); and the times that it was noted, or kMostTargetNotes once the target
    // or a variable of its short value was none of a frame's locals.
    uint32_t frame;
    uint8_t place;
    uint8_t placed_source; // kNotPlaced, kShortPlaced, or how an unusual value runs (NoteUnusualPlaces)
    uint8_t frame_notes;
    // An assignment's value, where its expression is a short one of numbers and numeric scalars that ends the
    // statement, which then runs without the evaluator: nothing that it reads can run code, so the target needs no
    // witness either. It is looked for at the second run, once the first has kept the expression's form; until then,
    // and while it has one, `dimensions` holds kTrySource.
    kept_expressions::NamedForm source;
    // A value that is one element of a numeric array alone, as `a%(j% + 1) = a%(j%)` has, resolved for the generation
    // that the target was found in, where the statement's first run kept its form as such: it is read as the target's
    // resolved element is, without the evaluator. `value_dimensions` is 0 where the value is none such. A value of
    // calls alone has no kept form, and so no element.
    union {
        ResolvedElement value_element;
        LoneValue lone;
    };
    static_assert(sizeof(LoneValue) <= sizeof(ResolvedElement));
    uint8_t value_dimensions;
    // Where the value has no short form, the kept form of its expression as the evaluator found it for the
    // statement's place, run from here while that entry still holds it, without the evaluator's look for it; null
    // until the value has been worked out so once.
    kept_expressions::KeptExpression* value_form;
};

static_assert(sizeof(KnownTarget) == 208);

namespace {

constexpr uint8_t kTrySource = 0x80;
constexpr uint8_t kDimensions = 0x7F;

constinit PositionCache<KnownTarget, kLargerChip ? 1024 : 128, kLargerChip ? 2 : 1> known_targets;
constexpr int16_t kCanonUnknown = -2;

[[gnu::always_inline]] inline void KeepTarget(Text p, Text expression, uint64_t generation, VarSlot* slot,
                                              bool is_element, bool assignment = true)
{
    // An element whose subscripts cannot be resolved is met again at every run of its statement: it is told first.
    // Text that is not kept is such as a line typed at the prompt.
    ResolvedElement element{};
    const int dimensions = is_element ? ResolveElement(p, element) : 0;
    if ((is_element && dimensions == 0) || expression - p > UINT8_MAX || !InKeptText(p))
        return;
    known_targets.Keep(p, {.found = generation,
                           .slot = slot,
                           .element = element,
                           .dimensions = static_cast<uint8_t>(dimensions | (assignment ? kTrySource : 0)),
                           .expression = static_cast<uint8_t>(expression - p),
                           .canon = static_cast<int16_t>(is_element ? -1 : kCanonUnknown),
                           .slot_type = static_cast<uint8_t>(slot->type & ~kTypeReference),
                           .default_type = static_cast<uint8_t>(DefaultType),
                           .text_value = false,
                           .lone_value = false});
}

// For "name = " at `p`, with the name's suffix at `suffix`: the known scalar that it assigns, with `p` moved behind
// the "=". Otherwise null.
[[gnu::always_inline]] inline VarSlot* ScalarTarget(Text& p, Text suffix, int suffix_type, uint64_t generation,
                                                   bool kept_here)
{
    Text q = p;
    VarSlot* const slot = KnownVariable(q, suffix, suffix_type);
    if (!slot || slot->IsArray())
        return nullptr;
    q = SkipSpaces(q);
    if (*q++ != tokenEQUAL)
        return nullptr;
    if (generation != 0 || !kept_here)
        KeepTarget(p, q, generation, slot, false);
    p = q;
    return slot;
}

// At a level that keeps nothing: the scalar of the target kept for "name = " at `p`, found through its binding, with
// `p` moved behind the "="; null where the name must be read.
[[gnu::noinline]] VarSlot* NamedTarget(Text& p, KnownTarget* known)
{
    if (known && known->canon == kCanonUnknown)
        known->canon = static_cast<int16_t>(SymCanon(p));
    const int index = !known || known->canon < 0 ? kNoSlot : BoundSlotIndex(SymBindings[known->canon]);
    if (index == kNoSlot)
        return nullptr;
    VarSlot* const slot = g_slotrec[index];
    if ((slot->type & ~kTypeReference) != known->slot_type || known->default_type != DefaultType || slot->IsArray())
        return nullptr;
    p += known->expression;
    return slot;
}

constexpr uint8_t kMostTargetNotes = 4;
constexpr uint8_t kShortPlaced = 0x10; // a short value of three operands at most, none in brackets, read by place

// At a level that the ready frame `frame` made, its locals from slot `first` on, where the scalar target `known` has
// just been found through its binding and its short value, if any, read by name: the target's place among the level's
// locals, and its value's places, for the next levels that the same frame makes. Where either is none of them, as a
// global is, the statement no longer looks at the level's frame.
[[gnu::noinline]] void NoteTargetPlaces(KnownTarget& known, uint32_t frame, int first)
{
    if (known.source.count == 0 && (known.dimensions & kTrySource))
        return; // the value's form is taken at its next run
    ++known.frame_notes;
    known.frame = 0;
    const int index = BoundSlotIndex(SymBindings[known.canon]);
    const VarSlot& slot = *g_slotrec[index];
    const int type = slot.ValueType();
    const bool local = index >= first && index - first <= UINT8_MAX && slot.level == g_LocalIndex &&
                       !slot.IsArray() && !slot.IsConstant() && (type == kTypeInteger || type == kTypeFloat);
    // A value of calls keeps its operands in front of them in the source's room, which has no places to note.
    const bool noted = known.source.count != 0 && !known.lone_value;
    known.placed_source = kept_expressions::kNotPlaced;
    if (local && noted)
        known.placed_source = kept_expressions::NoteFormPlaces(known.source, first)
                                  ? kShortPlaced
                                  : kept_expressions::NoteUnusualPlaces(known.source, first);
    if (!local || (noted && known.placed_source == kept_expressions::kNotPlaced)) {
        known.frame_notes = kMostTargetNotes;
        return;
    }
    known.place = static_cast<uint8_t>(index - first);
    known.frame = frame;
}

[[gnu::always_inline]] inline void NoteTargetHere(KnownTarget& known)
{
    const LevelFrame* here = nullptr;
    const uint32_t frame = SymFrameHere(here);
    if (frame != 0 && frame != known.frame)
        NoteTargetPlaces(known, frame, here->first);
}

// For "name(subscripts) = " at `p`: the element that it assigns, with its array in `array` and `p` moved behind the
// "=". Otherwise null, having evaluated nothing.
[[gnu::always_inline]] inline uint8_t* ElementTarget(Text& p, VarSlot*& array, uint64_t generation)
{
    Text q = p;
    uint8_t* const element = KnownElement(q, array);
    if (!element)
        return nullptr;
    q = SkipSpaces(q);
    if (*q++ != tokenEQUAL)
        return nullptr; // the full path raises what is due, having evaluated the subscripts once more
    if (generation != 0 && (array->type & kTypeNumber))
        KeepTarget(p, q, generation, array, true);
    p = q;
    return element;
}

// The bits of a number converted to a slot's numeric type, as the evaluator converts it.
[[gnu::always_inline]] inline int64_t ConvertedBits(Value value, int type)
{
    if (value.type == type)
        return value.i;
    return type == kTypeFloat ? Value::Float(value.AsFloat()).i : Value::Integer(value.AsInteger()).i;
}

// The bits of a value of such a form, at `start` (its first character), converted as the evaluator converts it for the
// target's numeric type: their end is the statement's, which needs no check.
[[gnu::always_inline]] inline int64_t LoneValueBits(const LoneValue& lone, Text start, int type, Value prefix = {})
{
    return ConvertedBits(LoneValueOf(lone, start, prefix), type);
}

// The same for the value of the target `known` at `expression` (behind the "="), in `bits`; false, having read nothing,
// where the evaluator is to work it out as its operands in front of the call are not all known scalars and numbers.
[[gnu::always_inline]] inline bool MakeLoneValue(KnownTarget& known, Text expression, int type, int64_t& bits)
{
    const Text start = SkipSpaces(expression);
    if (!known.lone.prefix_token) {
        bits = LoneValueBits(known.lone, start, type);
        return true;
    }
    const Value prefix = kept_expressions::RunNamedForm(start, known.source);
    if (prefix.type == 0)
        return false;
    bits = LoneValueBits(known.lone, start, type, prefix);
    return true;
}

// `found` where the target was found for the level's generation, for which a value of one element is then resolved.
[[gnu::noinline]] void TakeSource(KnownTarget& known, Text expression, bool found)
{
    known.source = kept_expressions::TakeNamedForm(expression);
    if (known.source.count == 0 || expression[known.source.end] != 0) {
        known.source.count = 0;
        known.dimensions &= kDimensions;
        const kept_expressions::KeptExpression* const form = g_KeptExpressions.Find(expression);
        known.text_value = form && form->count == 0;
        known.lone_value = false;
        if (known.text_value) {
            kept_expressions::NamedForm prefix{};
            known.lone = NoteLoneValue(SkipSpaces(expression), nullptr, &prefix);
            known.lone_value = known.lone.count != 0;
            if (known.lone_value && known.lone.prefix_token)
                known.source = prefix;
        }
        if (found && form && form->count == 1 && form->has_elements && !form->bracketed &&
            expression[form->end] == 0 && (known.slot->type & kTypeNumber))
            known.value_dimensions = static_cast<uint8_t>(ResolveElement(SkipSpaces(expression), known.value_element));
    }
}

// The assignment of the kept target `known`, whose value's expression starts at `expression`, from its source where
// it has one; false where the evaluator is to work the value out. `found` where the target was found for the level's
// generation, which then also stands for where the source's variables are once its first run by name has noted them.
[[gnu::always_inline]] inline bool AssignFromSource(KnownTarget& known, Text expression, const VarSlot& slot,
                                                    void* data, bool found)
{
    if (known.source.count == 0) [[unlikely]] {
        TakeSource(known, expression, found);
        if (known.source.count == 0 || known.lone_value) // a value of calls keeps its operands in front of them there
            return false;
    }
    if (!(slot.type & kTypeNumber) || slot.IsConstant())
        return false;
    Value value;
    if (found && known.source.resolved && known.source.named_default == DefaultType) {
        value = kept_expressions::RunResolvedForm(known.source);
    } else {
        value = kept_expressions::RunNamedForm(expression, known.source);
        if (value.type == 0)
            return false;
        if (found)
            kept_expressions::ResolveNamedForm(expression, known.source);
    }
    *static_cast<int64_t*>(data) = ConvertedBits(value, slot.ValueType());
    return true;
}

// A string scalar, `slot` at `data`, given itself and another string scalar behind a `+` (`s$ = s$ + w$`): the other's
// characters added to it where they stand, as the text path would join the two and store them, with "String too long"
// beyond the variable's length and the variable left as it was then. False, having done nothing, for any other value
// at `p`, and where either name is not one that the binding cache knows.
[[gnu::noinline]] bool GrowString(VarSlot& slot, uint8_t* data, Text p)
{
    // The text's shape first: the target's reference and suffix, a `+`, another reference of a string, and the
    // statement's end.
    const Text target = cmdline;
    const int reference = SymbolReferenceSize(*target) + 1; // with its suffix
    Text q = SkipSpaces(p);
    const Text plus = SkipSpaces(q + reference);
    const Text added = SkipSpaces(plus + 1);
    if (target[reference - 1] != '$' || *plus != TokenOf(Operator::Add) || !IsSymbolReference(*added) ||
        added[SymbolReferenceSize(*added)] != '$' || *SkipSpaces(added + SymbolReferenceSize(*added) + 1) != 0 ||
        *SkipSpaces(target + reference) != tokenEQUAL)
        return false;
    Text name = added;
    const VarSlot* const other = KnownVariable(name);
    if (KnownVariable(q) != &slot || !other || other->IsArray() || !(other->type & kTypeString))
        return false;
    AppendString(data, StringView(static_cast<const uint8_t*>(const_cast<VarSlot*>(other)->Data())), slot.size);
    return true;
}

// Whether the value at `p` begins with the target's reference and suffix, not followed by a bracket, as one that
// GrowString takes does: the test that most string values fail at once, made before the call.
[[gnu::always_inline]] inline bool MayGrowString(Text p)
{
    const Text target = cmdline;
    p = SkipSpaces(p);
    // A reference is of two bytes or three, its suffix behind it.
    if (p[0] != target[0] || p[1] != target[1] || p[2] != target[2])
        return false;
    const int reference = SymbolReferenceSize(*target) + 1;
    return (reference == 3 || p[3] == target[3]) && p[reference] != '(';
}

// "name = expression" for a scalar or an element that the binding cache already knows: what FindVariable would
// find, without the search. False, having done nothing, for whatever else the statement may be. (A dotted name, which
// may be a structure's member, is never bound while TYPEs exist.) `kept_here`, `generation` and `known` are whether
// what is kept may serve at the running level, its generation, 0 where it keeps nothing, and the target kept for the
// statement, as cmd_let found them.
[[gnu::always_inline]] inline bool LetKnownVariable(bool kept_here, uint64_t generation, KnownTarget* known)
{
    if (g_option_profiling) [[unlikely]]
        return false;
    Text p = cmdline; // a name's reference wherever a target is kept for it
    VarSlot* slot;
    void* data;
    void* storage; // the variable's, which is a scalar's value itself
    bool text_value = false;
    KnownTarget* lone = nullptr;
    if (generation != 0 && known && known->found == generation) {
        slot = known->slot;
        storage = data = slot->Data();
        p += known->expression;
        if (known->dimensions != 0) {
            if (known->dimensions < kTrySource) {
                data = const_cast<uint8_t*>(ResolvedElementAt(known->element, known->dimensions));
            } else {
                if (known->dimensions != kTrySource)
                    data = const_cast<uint8_t*>(ResolvedElementAt(known->element, known->dimensions & kDimensions));
                if (AssignFromSource(*known, p, *slot, data, true))
                    return true;
            }
        }
    } else if (!kept_here && (slot = NamedTarget(p, known))) {
        storage = data = slot->Data();
        const bool assigned = (known->dimensions & kTrySource) && AssignFromSource(*known, p, *slot, data, false);
        if (known->frame_notes < kMostTargetNotes) [[unlikely]]
            NoteTargetHere(*known);
        if (assigned)
            return true;
        text_value = known->text_value;
        lone = known->lone_value ? known : nullptr;
    } else {
        if (!IsSymbolReference(*p))
            return false;
        const Text suffix = p + SymbolReferenceSize(*p);
        const int suffix_type = SuffixType(*suffix);
        if (suffix[suffix_type != 0] == '(') { // an element, which needs no look at the array's name
            if (!(data = ElementTarget(p, slot, generation)))
                return false;
            storage = slot->Data();
        } else {
            if (!(slot = ScalarTarget(p, suffix, suffix_type, generation, kept_here)))
                return false;
            storage = data = slot->Data();
        }
    }
    if (slot->IsConstant()) [[unlikely]]
        StandardError(Err::CannotChangeConstant);

    const TargetWitness witness(*slot, storage);
    if (slot->type & kTypeNumber) {
        const int type = slot->ValueType();
        if (int64_t bits; lone && MakeLoneValue(*lone, p, type, bits)) {
            witness.RequireStillThere();
            *static_cast<int64_t*>(data) = bits;
            return true;
        }
        const int64_t bits = (text_value ? EvaluateUnkept(p, type) : evaluate(p, type)).i;
        witness.RequireStillThere();
        *static_cast<int64_t*>(data) = bits;
    } else {
        if (MayGrowString(p) && GrowString(*slot, static_cast<uint8_t*>(data), p))
            return true;
        const uint8_t* const value = EvaluateStringToCopy(p);
        witness.RequireStillThere();
        StoreString(static_cast<uint8_t*>(data), StringView(value), slot->size);
    }
    if (*p)
        checkend(p);
    return true;
}

// Whether the target kept for the running level's generation, `known`, has a value whose short form has its
// variables found for that generation under the same OPTION DEFAULT. A resolved source is one that has run and ends
// the statement.
[[gnu::always_inline]] inline bool HasResolvedSource(const KnownTarget& known)
{
    return known.source.resolved && known.source.named_default == DefaultType;
}

void LetFromText(bool kept_here, uint64_t generation, KnownTarget* known);

// The assignment of such a target, from the entry alone where its variable is a number that may change; else as
// the rest of cmd_let takes it.
[[gnu::noinline]] void LetResolvedSource(uint64_t generation, KnownTarget& known)
{
    VarSlot& slot = *known.slot;
    if (!(slot.type & kTypeNumber) || slot.IsConstant()) [[unlikely]]
        return LetFromText(true, generation, &known);
    const int dimensions = known.dimensions & kDimensions;
    void* const data =
        dimensions == 0 ? slot.Data() : const_cast<uint8_t*>(ResolvedElementAt(known.element, dimensions));
    *static_cast<int64_t*>(data) = ConvertedBits(kept_expressions::RunResolvedForm(known.source), slot.ValueType());
}

// The integer's value of a short form of integers alone for a float's target, converted as the evaluator converts it.
[[gnu::noinline]] void LetIntegersToFloat(uint64_t generation, KnownTarget& known)
{
    VarSlot& slot = *known.slot;
    if ((slot.type & (kValueTypeMask | kTypeConstant)) != kTypeFloat)
        return LetResolvedSource(generation, known);
    *static_cast<double*>(slot.Data()) = static_cast<double>(kept_expressions::RunResolvedIntegerBits(known.source));
}

// The same for a scalar target whose short value is of integers alone: where the variable is a plain integer, the
// value worked out on the integers' bits and stored as it stands, which is what converting it would give.
[[gnu::noinline]] void LetResolvedIntegers(uint64_t generation, KnownTarget& known)
{
    VarSlot& slot = *known.slot;
    if ((slot.type & (kValueTypeMask | kTypeConstant)) != kTypeInteger) [[unlikely]]
        return LetIntegersToFloat(generation, known);
    *static_cast<int64_t*>(slot.Data()) = kept_expressions::RunResolvedIntegerBits(known.source);
}

// And for one whose short value is of floats: where the variable is a plain float, the value worked out on doubles.
[[gnu::noinline]] void LetResolvedFloats(uint64_t generation, KnownTarget& known)
{
    VarSlot& slot = *known.slot;
    if ((slot.type & (kValueTypeMask | kTypeConstant)) != kTypeFloat) [[unlikely]]
        return LetResolvedSource(generation, known);
    *static_cast<double*>(slot.Data()) = kept_expressions::RunResolvedFloatBits(known.source);
}

// The assignment of such a target, numeric and no constant, whose value is one resolved element: an element's read
// runs no code, so the target needs no witness.
[[gnu::noinline]] void AssignKeptElement(const KnownTarget& known, void* data)
{
    const ResolvedElement& element = known.value_element;
    const Value value = LoadValue(ResolvedElementAt(element, known.value_dimensions), element.array->ValueType());
    *static_cast<int64_t*>(data) = ConvertedBits(value, known.slot->ValueType());
}

// The numeric value of such a target, through the evaluator, with the kept form that it finds for the value's place
// noted in the target's entry where the value ends the statement.
[[gnu::noinline]] int64_t EvaluateNoting(Text& p, KnownTarget& known, int type)
{
    known.value_form = nullptr;
    if (HasKeptPlace(p)) {
        kept_expressions::KeptExpression* const form = g_KeptExpressions.Find(p);
        if (form && form->count != 0 && p[form->end] == 0)
            known.value_form = form;
    }
    return evaluate(p, type).i;
}

// The assignment of a target kept for the running level's generation whose value has no short form, which the
// evaluator works out: as LetKnownVariable takes it, without the tests that lead there.
[[gnu::noinline]] void LetKeptTarget(KnownTarget& known)
{
    VarSlot& slot = *known.slot;
    void* const storage = slot.Data();
    const int dimensions = known.dimensions; // with no kTrySource
    void* const data =
        dimensions == 0 ? storage : const_cast<uint8_t*>(ResolvedElementAt(known.element, dimensions));
    if (slot.IsConstant()) [[unlikely]]
        StandardError(Err::CannotChangeConstant);
    if (known.value_dimensions != 0)
        return AssignKeptElement(known, data);
    Text p = cmdline + known.expression;
    const TargetWitness witness(slot, storage);
    if (slot.type & kTypeNumber) {
        if (int64_t bits; known.lone_value && MakeLoneValue(known, p, slot.ValueType(), bits)) {
            witness.RequireStillThere();
            *static_cast<int64_t*>(data) = bits;
            return;
        }
        const int64_t bits = EvaluateNoting(p, known, slot.ValueType());
        witness.RequireStillThere();
        *static_cast<int64_t*>(data) = bits;
    } else {
        const uint8_t* const value = EvaluateStringToCopy(p);
        witness.RequireStillThere();
        StoreString(static_cast<uint8_t*>(data), StringView(value), slot.size);
    }
    if (*p)
        checkend(p);
}

// The same for one whose value's kept form its entry holds, which runs from there while the form's entry still holds
// it and its variables are found for the same generation as the target: without the evaluator's look for the form,
// and without a witness, as a form of numbers, numeric scalars and resolved elements runs no code. Anything else is
// taken as above.
[[gnu::noinline]] void LetFoundForm(KnownTarget& known)
{
    VarSlot& slot = *known.slot;
    const Text p = cmdline + known.expression;
    const kept_expressions::KeptExpression& form = *known.value_form;
    if ((slot.type & kTypeNumber) && !slot.IsConstant() && g_KeptExpressions.Holds(&form, p) &&
        form.found == known.found && form.count != 0) [[likely]] {
        const int dimensions = known.dimensions; // with no kTrySource
        void* const data =
            dimensions == 0 ? slot.Data() : const_cast<uint8_t*>(ResolvedElementAt(known.element, dimensions));
        if (const Value value = RunFoundForm(form, p); value.type != 0) [[likely]] {
            *static_cast<int64_t*>(data) = ConvertedBits(value, slot.ValueType());
            return;
        }
    }
    LetKeptTarget(known);
}

// The assignment of a target placed among the locals of a level that the frame it noted made, as the running level
// is, whose short value's places are noted for that frame too: read from them, converted and stored, as nothing that
// it reads can run code. A value of one operand, as a recursion's result often is, takes no operator.
[[gnu::noinline]] void LetPlacedSteps(const kept_expressions::NamedForm& source, VarSlot& slot,
                                      VarSlot* const* locals)
{
    *static_cast<int64_t*>(slot.Data()) =
        ConvertedBits(kept_expressions::RunPlacedForm(source, locals), slot.ValueType());
}

// The same for one whose short value is an unusual form, of a bracket or more than three operands, read from its
// places as a resolved form is read.
[[gnu::noinline]] void LetPlacedUnusual(const KnownTarget& known)
{
    VarSlot* const* const locals = g_slotrec.data() + SymLevelFrames[g_LocalIndex].first;
    VarSlot& slot = *locals[known.place];
    if (slot.IsConstant()) [[unlikely]]
        StandardError(Err::CannotChangeConstant);
    const Value value = kept_expressions::RunPlacedUnusual(known.source, locals, known.placed_source);
    *static_cast<int64_t*>(slot.Data()) = ConvertedBits(value, slot.ValueType());
}

[[gnu::noinline]] void LetPlacedSource(const KnownTarget& known)
{
    if (known.placed_source != kShortPlaced) [[unlikely]]
        return LetPlacedUnusual(known);
    VarSlot* const* const locals = g_slotrec.data() + SymLevelFrames[g_LocalIndex].first;
    VarSlot& slot = *locals[known.place];
    if (slot.IsConstant()) [[unlikely]] // a parameter may refer to a constant
        StandardError(Err::CannotChangeConstant);
    const kept_expressions::NamedForm& source = known.source;
    if (source.count != 1)
        return LetPlacedSteps(source, slot, locals);
    const Value value = kept_expressions::PlacedOperand(source.steps[0], source.places[0], locals);
    *static_cast<int64_t*>(slot.Data()) = ConvertedBits(value, slot.ValueType());
}

// The same for one whose value has no short form, which the evaluator works out as LetKnownVariable works it out for
// the target found through its binding.
[[gnu::noinline]] void LetPlacedTarget(KnownTarget& known)
{
    VarSlot& slot = *g_slotrec[SymLevelFrames[g_LocalIndex].first + known.place];
    void* const storage = slot.Data(); // a parameter's may be a caller's variable
    if (slot.IsConstant()) [[unlikely]]
        StandardError(Err::CannotChangeConstant);
    Text p = cmdline + known.expression;
    const TargetWitness witness(slot, storage);
    const int type = slot.ValueType();
    if (int64_t bits; known.lone_value && MakeLoneValue(known, p, type, bits)) {
        witness.RequireStillThere();
        *static_cast<int64_t*>(storage) = bits;
        return;
    }
    const int64_t bits = (known.text_value ? EvaluateUnkept(p, type) : evaluate(p, type)).i;
    witness.RequireStillThere();
    *static_cast<int64_t*>(storage) = bits;
    if (*p)
        checkend(p);
}

// [LET] variable = expression, but for what LetResolvedSource, LetKeptTarget and the placed ways do.
[[gnu::noinline]] void LetFromText(bool kept_here, uint64_t generation, KnownTarget* known)
{
    if (LetKnownVariable(kept_here, generation, known))
        return;
    Text p = SkipName(cmdline);
    p = SkipSpaces(p + IsTypeSuffix(*p));
    if (*p != tokenEQUAL) {
        if (*p != '(')
            RaiseNoAssignment();
        if (*SkipSpaces(p + 1) == ')')
            return cmd_let_arraycopy();
    }

    const Variable target = FindVariable(cmdline);
    p = SkipSpaces(target.end);
    if (*p++ != tokenEQUAL)
        RaiseNoAssignment();
    RequireWritable(target);
    const TargetWitness witness(*target.slot);
    if (target.IsNumber()) {
        const int64_t bits = evaluate(p, target.type).i; // converted already, so the bits serve for a float too
        witness.RequireStillThere();
        target.Integer() = bits;
    } else if (target.IsString()) {
        const uint8_t* const value = EvaluateStringToCopy(p);
        witness.RequireStillThere();
        StoreString(target.String(), StringView(value), target.size);
    } else {
        AssignStructure(target, p, witness);
    }
    if (*p)
        checkend(p);
}

} // namespace

// [LET] variable = expression. The one whose target is kept for the running level is told here, where nothing is
// kept in registers, and goes its own short way: from its short value's resolved form, or through the evaluator.
void cmd_let()
{
    const bool kept_here = KeptAtThisLevel();
    if (!kept_here) {
        KnownTarget* const known = g_option_profiling ? nullptr : known_targets.Find(cmdline);
        if (known && SymLevelMadeBy(known->frame))
            return known->placed_source ? LetPlacedSource(*known) : LetPlacedTarget(*known);
        return LetFromText(false, 0, known);
    }
    const uint64_t generation = kept_here ? BindingGeneration() : 0;
    KnownTarget* const known = generation != 0 && !g_option_profiling ? known_targets.Find(cmdline) : nullptr;
    if (known && known->found == generation) {
        if (HasResolvedSource(*known)) {
            if (known->dimensions == kTrySource) { // a scalar's
                if (known->source.integers)
                    return LetResolvedIntegers(generation, *known);
                if (known->source.floats)
                    return LetResolvedFloats(generation, *known);
            }
            return LetResolvedSource(generation, *known);
        }
        if (!(known->dimensions & kTrySource)) // its value has no short form
            return known->value_form ? LetFoundForm(*known) : LetKeptTarget(*known);
    }
    LetFromText(kept_here, generation, known);
}

KnownTarget* PlacedTargetAt(Text arguments)
{
    KnownTarget* const known = g_option_profiling ? nullptr : known_targets.Find(arguments);
    return known && known->frame != 0 ? known : nullptr;
}

// The same tests as cmd_let's, in its order, with the entry's own look in place of the cache's; each way taken by a
// jump, so that the caller's frame serves the assignment's.
void LetFromPlacedTarget(KnownTarget& known, uint32_t level_frame)
{
    if (KeptAtThisLevel() || g_option_profiling || !known_targets.Holds(&known, cmdline) ||
        ((level_frame == 0 || known.frame != level_frame) && !SymLevelMadeBy(known.frame))) [[unlikely]]
        return cmd_let();
    if (known.placed_source)
        return LetPlacedSource(known);
    LetPlacedTarget(known);
}

namespace {

// INC of a numeric scalar or element that the binding cache already knows: what cmd_inc does with what FindVariable
// would find, without the search. False, having done nothing, for whatever else it may be.
bool IncKnownVariable()
{
    Text p = cmdline;
    if (g_option_profiling || !IsSymbolReference(*p)) [[unlikely]]
        return false;
    // Its target is kept by the statement's place as an assignment's is, with the offset behind the name.
    const uint64_t generation = KeptAtThisLevel() ? BindingGeneration() : 0;
    const KnownTarget* const known = generation != 0 ? known_targets.Find(p) : nullptr;
    VarSlot* slot;
    void* data;
    if (known && known->found == generation) {
        slot = known->slot;
        const int dimensions = known->dimensions & kDimensions;
        data = dimensions == 0 ? slot->Data() : const_cast<uint8_t*>(ResolvedElementAt(known->element, dimensions));
        p += known->expression;
    } else {
        slot = KnownVariable(p);
        const bool is_scalar = slot && *p != '(' && !slot->IsArray();
        if (is_scalar)
            data = slot->Data();
        else if (!(data = KnownElement(p = cmdline, slot)))
            return false;
        if (!(slot->type & kTypeNumber))
            return false; // the full path reads a string's element again, which no FUNCTION can have changed
        if (generation != 0)
            KeepTarget(cmdline, p, generation, slot, !is_scalar, false);
    }
    if (slot->IsConstant()) [[unlikely]]
        StandardError(Err::CannotChangeConstant);

    p = SkipSpaces(p);
    Value amount = Value::Integer(1);
    if (*p == ',') { // an amount, whose FUNCTION may erase the variable
        const TargetWitness witness(*slot);
        amount = evaluate(++p, slot->ValueType());
        witness.RequireStillThere();
    }
    if (!AtStatementEnd(p))
        SyntaxError();
    if (slot->ValueType() == kTypeInteger)
        *static_cast<int64_t*>(data) += amount.i;
    else
        *static_cast<double*>(data) += amount.AsFloat();
    return true;
}

} // namespace

// INC variable [, amount] and CAT variable, text
void cmd_inc()
{
    if (IncKnownVariable())
        return;
    const Variable target = FindVariable(cmdline);
    RequireWritable(target);
    Text p = SkipSpaces(target.end);
    const bool has_amount = *p == ',';
    if (target.IsString() && !has_amount)
        StandardError(Err::InvalidVariable);
    if (target.type == kTypeStruct)
        SyntaxError();

    const TargetWitness witness(*target.slot);
    const Value amount = has_amount ? evaluate(++p, target.type) : Value::Integer(1);
    if (!AtStatementEnd(p))
        SyntaxError();
    witness.RequireStillThere();
    if (target.IsInteger())
        target.Integer() += amount.i;
    else if (target.IsFloat())
        target.Float() += amount.AsFloat();
    else
        AppendString(target.String(), StringView(amount.s), target.size);
}

} // namespace fw
