// The named forms that statements keep for their places (kept_expressions.h): taken from the kept form of their
// expression, resolved for a level's generation or placed in a routine's frame, and run without the evaluator.
#include "firmware/interpreter/kept_expressions.h"

#include "common/text/ascii.h"
#include "firmware/interpreter/evaluator.h"
#include "firmware/interpreter/kept_expression_steps.h"
#include "firmware/interpreter/operators.h"
#include "firmware/interpreter/stack_guard.h"
#include "firmware/interpreter/variable_access.h"

#include <algorithm>
#include <iterator>
#include <span>

namespace fw {

namespace kept_expressions {

uint8_t TakePlacedPair(Text p, uint32_t frame, NamedForm& pair)
{
    const KeptExpression* const form = frame != 0 ? g_KeptExpressions.Find(p) : nullptr;
    if (!form || form->frame != frame || form->placed_plain != kIntegers || form->count != 5 || form->bracketed ||
        form->has_elements)
        return 0;
    constexpr Action kShape[] = {Action::kLoad, Action::kApplyOperand, Action::kLoad, Action::kApplyOperand,
                                 Action::kApplyToAside};
    for (int item = 0; item < form->count; ++item) {
        if (form->steps[item].action != kShape[item])
            return 0;
    }
    const uint8_t join = form->steps[4].token;
    if (!IsComparison(form->steps[1].token) || !IsComparison(form->steps[3].token) ||
        (join != TokenOf(Operator::And) && join != TokenOf(Operator::Or) && join != TokenOf(Operator::Xor)))
        return 0;
    for (int item = 0; item < 4; ++item) {
        pair.steps[item] = form->steps[item];
        pair.places[item] = form->places[item];
    }
    return join;
}

[[gnu::noinline]] bool NamesNumericScalar(Text reference, const VarSlot* slot)
{
    return KnownVariable(reference) == slot && !slot->IsArray() && (slot->type & kTypeNumber);
}

// Every operand is read before the operator behind it applies, as the text path reads them; a bracket's test of the
// stack comes before them all, as the kept form's does.
[[gnu::noinline]] Value RunNamedUnusual(Text start, NamedForm& form, Value first, Value second)
{
    if (form.bracketed)
        TestStackOverflow();
    if (form.second_first) {
        const Value third = NamedOperand(start, form.steps[2]);
        if (third.type == 0)
            return third;
        second = ApplyOperator(static_cast<Operator>(form.steps[2].token), second, third);
        if (form.count == 3)
            return ApplyOperator(static_cast<Operator>(form.steps[1].token), first, second);
    }
    Value value = ApplyOperator(static_cast<Operator>(form.steps[1].token), first, second);
    const int rest = form.second_first ? 3 : 2;
    for (Step& step : std::span(form.steps + rest, form.count - rest)) {
        const Value right = NamedOperand(start, step);
        if (right.type == 0)
            return right;
        value = ApplyOperator(static_cast<Operator>(step.token), value, right);
    }
    return value;
}

// An unusual form of integers alone, as RunResolvedUnusual works it out.
[[gnu::noinline]] Value RunResolvedIntegers(const NamedForm& form, int64_t first, int64_t second)
{
    return Value::Integer(UnusualIntegerBits(form, first, second));
}

namespace {

// Whether every operator of a resolved unusual form applies to floats as ApplyOperator applies it to an integer and a
// float, every operand is a number, and the first operator that applies takes a float: then each gives a float.
bool OnResolvedFloats(const NamedForm& form)
{
    for (int item = 0; item < form.count; ++item) {
        const Step& step = form.steps[item];
        if (step.type != kTypeInteger && step.type != kTypeFloat)
            return false;
        if (item == 0)
            continue;
        switch (static_cast<Operator>(step.token)) {
        case Operator::Add:
        case Operator::Subtract:
        case Operator::Multiply:
        case Operator::Divide: break;
        default: return false;
        }
        if (!(TokenRow(step.token).type & kTypeFloat))
            return false;
    }
    const int first = form.second_first ? 1 : 0;
    return form.steps[first].type == kTypeFloat || form.steps[first + 1].type == kTypeFloat;
}

} // namespace

// An integer beside a float is converted as ApplyOperator converts it, and ApplyOperator applies each of these
// operators to two floats so.
[[gnu::noinline]] Value RunResolvedFloats(const NamedForm& form, Value first, Value second)
{
    if (form.bracketed)
        TestStackOverflow();
    double right = AsDouble(second);
    if (form.second_first) {
        right = FloatStep(form.steps[2].token, right, AsDouble(ResolvedOperand(form.steps[2])));
        if (form.count == 3)
            return Value::Float(FloatStep(form.steps[1].token, AsDouble(first), right));
    }
    double value = FloatStep(form.steps[1].token, AsDouble(first), right);
    const int rest = form.second_first ? 3 : 2;
    for (const Step& step : std::span(form.steps + rest, form.count - rest))
        value = FloatStep(step.token, value, AsDouble(ResolvedOperand(step)));
    return Value::Float(value);
}

[[gnu::noinline]] Value RunResolvedUnusual(const NamedForm& form, Value first, Value second)
{
    if (form.integers)
        return RunResolvedIntegers(form, first.i, second.i);
    if (form.bracketed)
        TestStackOverflow();
    if (form.second_first) {
        second = ApplyOperator(static_cast<Operator>(form.steps[2].token), second, ResolvedOperand(form.steps[2]));
        if (form.count == 3)
            return ApplyOperator(static_cast<Operator>(form.steps[1].token), first, second);
    }
    Value value = ApplyOperator(static_cast<Operator>(form.steps[1].token), first, second);
    const int rest = form.second_first ? 3 : 2;
    for (const Step& step : std::span(form.steps + rest, form.count - rest))
        value = ApplyOperator(static_cast<Operator>(step.token), value, ResolvedOperand(step));
    return value;
}

[[gnu::noinline]] void ResolveNamedForm(Text start, NamedForm& form)
{
    form.resolved = false;
    if (g_KeptFactsOff)
        return;
    const int64_t* values[kMaxNamedSteps] = {};
    for (int item = 0; item < form.count; ++item) {
        Step& step = form.steps[item];
        if (step.offset != kNumber && !(values[item] = NamedValue(start, step)))
            return;
    }
    for (int item = 0; item < form.count; ++item) {
        Step& step = form.steps[item];
        if (step.offset != kNumber) {
            step.data = values[item];
            step.type = static_cast<uint8_t>(step.slot_type & kValueTypeMask);
        }
    }
    // The first step's token is none; a form whose second operator applies first keeps the first operator with its
    // second step.
    bool integers = true;
    for (int item = 0; item < form.count && integers; ++item)
        integers = form.steps[item].type == kTypeInteger && (item == 0 || GivesIntegers(form.steps[item].token));
    form.integers = integers;
    form.floats = !integers && (form.count == 1 ? form.steps[0].type == kTypeFloat : OnResolvedFloats(form));
    form.resolved = true;
}

bool FramePlace(const Step& step, int first, uint8_t& place)
{
    const int index = step.element || step.canon < 0 ? kNoSlot : BoundSlotIndex(SymBindings[step.canon]);
    if (index == kNoSlot || index < first || index - first >= kInFrameFloat)
        return false;
    const VarSlot& slot = *g_slotrec[index];
    const int type = slot.ValueType();
    if (slot.level != g_LocalIndex || slot.IsArray() || (type != kTypeInteger && type != kTypeFloat))
        return false;
    place = static_cast<uint8_t>((index - first) | (type == kTypeFloat ? kInFrameFloat : 0));
    return true;
}

[[gnu::noinline]] bool NoteFormPlaces(NamedForm& form, int first)
{
    // RunPlacedForm reads three operands at most, none in brackets, which test the stack first.
    form.placeless = true;
    form.placed_comparison = 0;
    if (form.bracketed || form.count > 3)
        return false;
    bool integers = true;
    for (int item = 0; item < form.count; ++item) {
        const Step& step = form.steps[item];
        if (step.offset != kNumber && !FramePlace(step, first, form.places[item]))
            return false;
        integers &= step.offset == kNumber ? step.type == kTypeInteger : !(form.places[item] & kInFrameFloat);
    }
    form.placeless = false;
    const uint8_t token = form.steps[1].token;
    if (form.count == 2 && integers && token >= TokenOf(Operator::NotEqual) && token <= TokenOf(Operator::Equal))
        form.placed_comparison = token;
    return true;
}

uint8_t NoteUnusualPlaces(NamedForm& form, int first)
{
    if (!form.unusual || g_KeptFactsOff)
        return kNotPlaced;
    uint8_t places[kMaxNamedSteps] = {};
    for (int item = 0; item < form.count; ++item) {
        const Step& step = form.steps[item];
        if (step.offset != kNumber && !FramePlace(step, first, places[item]))
            return kNotPlaced;
    }
    std::copy_n(places, kMaxNamedSteps, form.places);
    // The steps' types as the places give them, in a copy, as the form may stay resolved for another level.
    NamedForm typed = form;
    bool integers = true;
    for (int item = 0; item < typed.count; ++item) {
        Step& step = typed.steps[item];
        if (step.offset != kNumber)
            step.type = static_cast<uint8_t>(places[item] & kInFrameFloat ? kTypeFloat : kTypeInteger);
        integers = integers && step.type == kTypeInteger && (item == 0 || GivesIntegers(step.token));
    }
    return integers ? kPlacedIntegers : OnResolvedFloats(typed) ? kPlacedFloats : kPlacedTyped;
}

Value RunPlacedUnusual(const NamedForm& form, VarSlot* const* locals, uint8_t kind)
{
    // A copy whose steps read the places, so that the form itself stays as it was resolved for any other level.
    NamedForm placed = form;
    for (int item = 0; item < placed.count; ++item) {
        Step& step = placed.steps[item];
        if (step.offset != kNumber) {
            const uint8_t place = placed.places[item];
            step.data = static_cast<const int64_t*>(locals[place & ~kInFrameFloat]->Data());
            step.type = static_cast<uint8_t>(place & kInFrameFloat ? kTypeFloat : kTypeInteger);
        }
    }
    placed.integers = kind == kPlacedIntegers;
    placed.floats = kind == kPlacedFloats;
    const Value first = ResolvedOperand(placed.steps[0]);
    const Value second = ResolvedOperand(placed.steps[1]);
    return placed.integers ? RunResolvedIntegers(placed, first.i, second.i)
           : placed.floats ? RunResolvedFloats(placed, first, second)
                           : RunResolvedUnusual(placed, first, second);
}

NamedForm TakeNamedForm(Text p)
{
    NamedForm named{};
    const KeptExpression* const form = InKeptText(p) ? g_KeptExpressions.Find(p) : nullptr;
    // A bracket around a lone operand, which would take its test of the stack after the short way's last test, is
    // left to the evaluator.
    if (!form || form->count == 0 || form->has_elements || (form->bracketed && form->count == 1))
        return named;
    const bool second_first = form->count >= 4 && form->steps[1].action == Action::kLoad;
    if (form->count > kMaxNamedSteps + second_first)
        return named;
    // a, then each operator with its operand; or a, b, the second operator with c, and the first applied to a and that,
    // which is kept as a, b with the first operator, c with the second, then any further operator with its operand
    static constexpr Action kInOrder[] = {Action::kLoad, Action::kApplyOperand, Action::kApplyOperand,
                                          Action::kApplyOperand, Action::kApplyOperand};
    static constexpr Action kSecondFirst[] = {Action::kLoad,        Action::kLoad,         Action::kApplyOperand,
                                              Action::kApplyToAside, Action::kApplyOperand, Action::kApplyOperand};
    static_assert(std::size(kInOrder) == kMaxNamedSteps && std::size(kSecondFirst) == kMaxNamedSteps + 1);
    const Action* const shape = second_first ? kSecondFirst : kInOrder;
    for (int item = 0; item < form->count; ++item) {
        const Step& step = form->steps[item];
        if (step.action != shape[item])
            return named;
        if (second_first && item == 3)
            continue; // the first operator, applied to a and what the second gave
        if (step.offset != kNumber && step.canon < 0)
            return named;
        Step& made = named.steps[second_first && item > 3 ? item - 1 : item];
        made = step;
        made.slot_type = 0;
    }
    if (second_first) {
        named.steps[1].token = form->steps[3].token;
        named.second_first = true;
    }
    named.count = static_cast<uint8_t>(form->count - second_first);
    named.end = form->end;
    named.named_default = static_cast<uint8_t>(DefaultType);
    named.bracketed = form->bracketed;
    named.unusual = named.second_first || named.bracketed || named.count > 3;
    return named;
}

bool TakePlainOperand(Text start, Text& p, Step& step)
{
    const uint8_t c = *p;
    if (IsSymbolReference(c)) {
        const Text reference = p;
        Text q = p + SymbolReferenceSize(c);
        q += SuffixType(*q) != 0;
        if (*q == '(' || reference - start >= kNumber)
            return false;
        const int canon = SymCanon(reference);
        if (canon < 0)
            return false;
        step = {.offset = static_cast<uint8_t>(reference - start), .canon = static_cast<int16_t>(canon)};
        p = SkipSpaces(q);
        return true;
    }
    if (!common::IsDigit(c) && c != '.')
        return false;
    Text q = p;
    const Value value = getvalue(q); // numbers cannot fail to read
    step = {.number = value.i, .type = static_cast<uint8_t>(value.type), .offset = kNumber, .canon = -1};
    p = q;
    return true;
}

NamedForm TakeNamedPrefix(Text start, Text& p)
{
    NamedForm form{};
    Text q = SkipSpaces(p);
    Step step;
    if (!TakePlainOperand(start, q, step))
        return {};
    form.steps[form.count++] = step;
    while (IsOperator(*q) && *q != TokenOf(Operator::Not) && *q != TokenOf(Operator::Inv)) {
        const uint8_t token = *q;
        Text r = SkipSpaces(q + 1);
        if (!TakePlainOperand(start, r, step))
            break; // the operand that the prefix ends in front of
        // Each operator applies as soon as its right operand is read, as none behind it binds more tightly.
        if (form.count == 3 || (form.count > 1 && PrecedenceOf(token) < PrecedenceOf(form.steps[form.count - 1].token)))
            return {};
        step.action = Action::kApplyOperand;
        step.token = token;
        form.steps[form.count++] = step;
        q = r;
    }
    if (!IsOperator(*q) || q - start > UINT8_MAX)
        return {};
    form.end = static_cast<uint8_t>(q - start);
    form.named_default = static_cast<uint8_t>(DefaultType);
    p = q;
    return form;
}

int TakeElementAndOperand(Text p, ResolvedElement& element, Step& other)
{
    const KeptExpression* const form = g_KeptExpressions.Find(p);
    if (!form || form->count != 2 || !form->has_elements || form->bracketed || !form->elements_resolved ||
        form->found != BindingGeneration() || (form->default_type & ~kFormMarks) != DefaultType)
        return 0;
    const Step& first = form->steps[0];
    other = form->steps[1];
    if (!first.element || first.type == 0 || other.element || other.action != Action::kApplyOperand)
        return 0;
    element = form->elements[first.number];
    return first.type;
}

} // namespace kept_expressions

} // namespace fw
