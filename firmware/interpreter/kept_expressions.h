// Expressions of the program kept by their place in it, decoded once into the order in which their operands are read
// and their operators applied, so that a later evaluation reads no text.
//
// An expression is kept when it is made only of numeric scalars that the binding cache knows, elements of numeric
// arrays, numbers and the binary operators, with brackets. Its variables are found again whenever the variables that a
// name can mean at the running level change (BindingGeneration), an element as the text path finds it
// (KnownElement), and the form is evaluated with the same operator functions as the text, so that its values, types
// and errors are those of the text path. A place that does not qualify is remembered as such, and so is one whose
// element the text path must read after all (a FUNCTION's call, say), and one in a SUB or FUNCTION whose variables had
// to be found again a few times, as in a recursion, where every depth is a level of its own, or in a SUB that is given
// other variables by reference at each call.
//
// At such a level the form of an expression without elements still serves: each of its variables is found through
// its binding at every evaluation (RunKeptByName), which costs less than reading its reference from the text, the
// variable's slot checked as KnownVariable checks it only where its type differs from the one seen last.
#pragma once

#include "firmware/interpreter/operators.h"
#include "firmware/interpreter/program/kept_copies.h"
#include "firmware/interpreter/program/position_cache.h"
#include "firmware/interpreter/stack_guard.h"
#include "firmware/interpreter/text.h"
#include "firmware/interpreter/value.h"
#include "firmware/interpreter/variable_access.h"

#include <cstdint>

#pragma GCC visibility push(hidden)

namespace fw {

namespace kept_expressions {

constexpr int kMaxItems = 13;     // operands and operators: seven operands and six operators
constexpr uint8_t kNumber = 0xFF; // the offset of an operand that is no variable
constexpr int kMaxElements = 2;   // resolved, of an expression's elements

// An operand, and what is done with it: the operand before it is put aside, as when a bracket or an operator that
// binds more tightly follows; or an operator is applied to the value so far and to the operand. A step without an
// operand applies its operator to the value put aside last and to the value so far.
enum class Action : uint8_t { kLoad, kApplyOperand, kApplyToAside };

struct Step {
    union {
        int64_t number;      // the bits of an integer or a float; an element's place in `elements`
        const int64_t* data; // a variable's value
    };
    Action action;
    uint8_t token;  // the operator's
    uint8_t type;   // the operand's; an element's count of subscripts, 0 where it is not resolved
    uint8_t offset; // of a variable's reference from the start of the expression, else kNumber
    bool element;   // the reference is an array's, whose element is worked out at every evaluation
    uint8_t slot_type; // the slot's type when its name was last found to mean it at a level that keeps nothing
    int16_t canon;     // a scalar reference's binding, or -1

    Value Operand() const { return {.i = offset == kNumber ? number : *data, .type = type}; }
};

static_assert(sizeof(Step) == 16);

struct KeptExpression {
    uint64_t found;       // the BindingGeneration that the variables were found in, or a mark
    uint8_t default_type; // DefaultType when they were found, since a name without a suffix depends on it
    uint8_t end;          // the offset behind the expression and its spaces
    uint8_t count;        // of steps; 0 for a place that the text path reads
    bool bracketed;
    bool has_elements;
    bool elements_resolved; // all of them: no subscript needs the evaluator
    uint8_t found_again;    // times that the variables were found again in a SUB or FUNCTION
    uint8_t named_default;  // DefaultType when the steps' slot types were seen
    Step steps[kMaxItems];
    ResolvedElement elements[kMaxElements];
    // Where the form ran by name at a level that a routine's ready frame made, as every depth of a recursion is: each
    // variable's place among that level's locals, by its step, kInFrameFloat added for a float's, read
    // there at the next levels that the same frame makes (RunKeptByName). `frame` is that frame's serial, or 0.
    uint32_t frame;
    uint8_t frame_notes;  // times that the places were noted, or kMostFrameNotes once a variable was none of them
    uint8_t placed_plain; // kIntegers or kFloats where the places' types make the form one of those, else 0
    uint8_t places[kMaxItems];
    // Where the found types of the operands give every step two integers, two floats, or an integer and a float that
    // its operator works out as floats, and a value of one type: how each step takes its two operands (a StepTypes),
    // and the type of the form's value.
    uint8_t step_types[kMaxItems];
    uint8_t typed_result;
};

} // namespace kept_expressions

extern PositionCache<kept_expressions::KeptExpression, kLargerChip ? 1024 : 256, 2> g_KeptExpressions;

namespace kept_expressions {

// Whether the variable that the name at `reference` means is `slot`, a numeric scalar, as KnownVariable finds it.
bool NamesNumericScalar(Text reference, const VarSlot* slot);

// The variable of a step, found through its binding; null where the text path must find it.
[[gnu::always_inline]] inline const int64_t* NamedValue(Text start, Step& step)
{
    const int index = step.canon < 0 ? kNoSlot : BoundSlotIndex(SymBindings[step.canon]);
    if (index == kNoSlot)
        return nullptr;
    // A parameter is a reference at one call and a value at another; either is read through Data.
    VarSlot* const slot = g_slotrec[index];
    if (((slot->type ^ step.slot_type) & ~kTypeReference) != 0 || step.slot_type == 0 || slot->IsArray()) [[unlikely]] {
        if (!NamesNumericScalar(start + step.offset, slot))
            return nullptr;
        step.slot_type = slot->type & ~kTypeReference;
    }
    return static_cast<const int64_t*>(slot->Data());
}

// An expression of numbers and numeric scalars, at most five, whose binary operators apply in the order in which they
// stand (`y% >= x%`, `i% MOD 3 = 0`, `(h% * 7 + e%) MOD 30011`), or of three whose second applies first
// (`s% + n% MOD 10`) and then any others in order (`(t% + i% * 7) MOD 1003`), that a statement keeps for its place with what else it works out there, so that it runs without
// the evaluator's look for its kept form: each variable found through its binding at every run, as at a level that
// keeps nothing, which at any level gives the variable that the text path reads.
inline constexpr int kMaxNamedSteps = 5;

struct NamedForm {
    Step steps[kMaxNamedSteps];
    uint8_t count;         // of steps; 0 where the expression is none such
    uint8_t end;           // the offset behind the expression and its spaces
    uint8_t named_default; // DefaultType when the steps' slot types were seen
    bool second_first;     // of three steps or more: the third's operator applies first, to the second and the third
    bool bracketed;        // of two steps or more: the text holds a bracket, at which the text path tests the stack
    // Whether it is one of these or of more than three steps, which all take the way out of line, so that the two and
    // three steps of most conditions and values take no more tests than they did before there were such forms.
    bool unusual;
    // Each variable's step holds where its value is, as its name found it for the level's generation that the
    // statement's entry stands for (ResolveNamedForm); the statement reads them so only while that generation stands.
    bool resolved;
    // Resolved, a form whose operands are all integers and whose operators all give an integer from two, which then
    // runs on the integers' bits alone: an unusual one always, any other where its statement has a way of its own
    // for integers (RunResolvedIntegerBits).
    bool integers;
    // Resolved, a form whose operators are all of + - * and /, whose operands are integers or floats, and whose first
    // operator takes a float, so that each operator gives a float, or a float alone, which then runs on doubles alone:
    // an unusual one always, any other where its statement has a way of its own for floats (RunResolvedFloatBits).
    bool floats;
    // A variable of it was none of the locals of the frame where they were looked for: the statement no longer looks
    // at the level's frame.
    bool placeless;
    // Each variable's place among the locals of a level that a routine's ready frame made, kInFrameFloat added for a
    // float's, as NoteFormPlaces found them for the frame that the statement's entry names; the statement reads them
    // so only at a level that the same frame made, where they are the same locals (RunPlacedForm).
    uint8_t places[kMaxNamedSteps];
    // Placed, a form of two integer operands joined by a comparison, which a condition then tests without the
    // operators' dispatch: the comparison's operator, else 0.
    uint8_t placed_comparison;
};
static_assert(sizeof(NamedForm) == 96);
inline constexpr uint8_t kInFrameFloat = 0x80;

// The expression at `p`, evaluated there once already, as such a form, or one of no steps.
NamedForm TakeNamedForm(Text p);

// The operand at `p` as a step of a named form whose expression begins at `start`, with `p` moved behind it (and its
// spaces, behind a name), where it is a scalar's name that the binding cache knows or a number; else false.
bool TakePlainOperand(Text start, Text& p, Step& step);

// The operands and operators at `p`, at most three operands, each a numeric scalar's name or a number, that the
// evaluator applies in the order in which they stand before it reads what stands behind the operator that ends them
// (`n% MOD 10 + ...`, `s% + ...`): such a form, its steps' offsets from `start`, with `p` moved to that operator. One of
// no steps, and `p` as it was, where they are none such. The caller checks that the operator binds no more tightly
// than the last of them.
NamedForm TakeNamedPrefix(Text start, Text& p);

// The operand of one of its steps, or one of type 0 where the text path must read the expression.
[[gnu::always_inline]] inline Value NamedOperand(Text start, Step& step)
{
    if (step.offset == kNumber)
        return {.i = step.number, .type = step.type};
    const int64_t* const value = NamedValue(start, step);
    return value ? Value{.i = *value, .type = step.slot_type & kValueTypeMask} : Value{};
}

// The rest of an unusual form, its first two operands read; type 0 as RunNamedForm's.
Value RunNamedUnusual(Text start, NamedForm& form, Value first, Value second);

// Its value, or one of type 0 where the text path must read the expression, which it then reads from its start: its
// operands are read and its operators applied in the text path's order, and reading a scalar changes nothing.
[[gnu::always_inline]] inline Value RunNamedForm(Text start, NamedForm& form)
{
    if (form.named_default != DefaultType) [[unlikely]] {
        form.named_default = static_cast<uint8_t>(DefaultType);
        form.resolved = false;
        for (Step& step : form.steps)
            step.slot_type = 0;
    }
    Value value = NamedOperand(start, form.steps[0]);
    if (form.count == 1 || value.type == 0)
        return value;
    Value right = NamedOperand(start, form.steps[1]);
    if (right.type == 0)
        return right;
    if (form.unusual) [[unlikely]]
        return RunNamedUnusual(start, form, value, right);
    value = ApplyOperator(static_cast<Operator>(form.steps[1].token), value, right);
    if (form.count == 2)
        return value;
    right = NamedOperand(start, form.steps[2]);
    if (right.type == 0)
        return right;
    return ApplyOperator(static_cast<Operator>(form.steps[2].token), value, right);
}

// Notes in the steps of a form that has just run by name where its variables' values are, and their types, for a
// statement whose entry stands for the level's generation: while it stands, each name means the same variable, with its
// value where it was. The type is noted apart from the slot type that a run by name keeps, which a run at another
// level, or at another generation of this one, changes where the name means a variable of another type there.
void ResolveNamedForm(Text start, NamedForm& form);

[[gnu::always_inline]] inline Value ResolvedOperand(const Step& step)
{
    if (step.offset == kNumber)
        return {.i = step.number, .type = step.type};
    return {.i = *step.data, .type = step.type};
}

// The rest of an unusual form whose variables are resolved, its first two operands read.
Value RunResolvedUnusual(const NamedForm& form, Value first, Value second);
Value RunResolvedIntegers(const NamedForm& form, int64_t first, int64_t second); // one that is `integers`
Value RunResolvedFloats(const NamedForm& form, Value first, Value second);       // one that is `floats`

// For the kept form at `p`, where it is one resolved element of a numeric array and then one operator and a number or
// a numeric scalar (`a%(j%) <= v%`, `marks%(i%) = 1`), whose variables are found for the running level's generation
// under the same OPTION DEFAULT: the element, with the count of its subscripts returned, and the second operand's
// step, which holds the operator. Else 0. While that generation stands, the element read as a resolved target's is
// and the operator applied to it and to the step's operand give what the form gives.
int TakeElementAndOperand(Text p, ResolvedElement& element, Step& other);

// The value of a form whose variables are resolved, found in the generation for which the caller kept it and under
// the same OPTION DEFAULT: its operands read and its operators applied as RunNamedForm reads and applies them.
[[gnu::always_inline]] inline Value RunResolvedForm(const NamedForm& form)
{
    Value value = ResolvedOperand(form.steps[0]);
    if (form.count == 1)
        return value;
    Value right = ResolvedOperand(form.steps[1]);
    if (form.unusual) [[unlikely]]
        return form.integers ? RunResolvedIntegers(form, value.i, right.i)
               : form.floats ? RunResolvedFloats(form, value, right)
                             : RunResolvedUnusual(form, value, right);
    value = ApplyOperator(static_cast<Operator>(form.steps[1].token), value, right);
    if (form.count == 2)
        return value;
    return ApplyOperator(static_cast<Operator>(form.steps[2].token), value, ResolvedOperand(form.steps[2]));
}

[[gnu::always_inline]] inline int64_t ResolvedInteger(const Step& step)
{
    return step.offset == kNumber ? step.number : *step.data;
}

[[gnu::always_inline]] inline int64_t AppliedToIntegers(const Step& step, int64_t left, int64_t right)
{
    return ApplyToIntegers(static_cast<Operator>(step.token), left, right).i;
}

// The value of a resolved form that is `integers`, as RunResolvedForm works it out, as an integer's bits: three
// operands whose second operator applies first (`s% + n% MOD 10`) here too, any other unusual form as
// RunResolvedUnusual runs it.
[[gnu::always_inline]] inline int64_t RunResolvedIntegerBits(const NamedForm& form)
{
    const int64_t first = ResolvedInteger(form.steps[0]);
    if (form.count == 1)
        return first;
    const int64_t second = ResolvedInteger(form.steps[1]);
    if (form.unusual) {
        if (!form.second_first || form.count != 3 || form.bracketed) [[unlikely]]
            return RunResolvedIntegers(form, first, second).i;
        return AppliedToIntegers(form.steps[1], first,
                                 AppliedToIntegers(form.steps[2], second, ResolvedInteger(form.steps[2])));
    }
    const int64_t value = AppliedToIntegers(form.steps[1], first, second);
    if (form.count == 2)
        return value;
    return AppliedToIntegers(form.steps[2], value, ResolvedInteger(form.steps[2]));
}

// An unusual form of integers whose variables are resolved, its first two operands read, as RunResolvedUnusual works
// it out: a bracket's test of the stack first, then each of its at most five steps by a switch of its own.
[[gnu::always_inline]] inline int64_t UnusualIntegerBits(const NamedForm& form, int64_t first, int64_t second)
{
    static_assert(kMaxNamedSteps == 5);
    if (form.bracketed)
        TestStackOverflow();
    int64_t value;
    if (form.second_first) {
        value = AppliedToIntegers(form.steps[1], first,
                                  AppliedToIntegers(form.steps[2], second, ResolvedInteger(form.steps[2])));
    } else {
        value = AppliedToIntegers(form.steps[1], first, second);
        if (form.count == 2)
            return value;
        value = AppliedToIntegers(form.steps[2], value, ResolvedInteger(form.steps[2]));
    }
    if (form.count == 3)
        return value;
    value = AppliedToIntegers(form.steps[3], value, ResolvedInteger(form.steps[3]));
    if (form.count == 4)
        return value;
    return AppliedToIntegers(form.steps[4], value, ResolvedInteger(form.steps[4]));
}

// The same as RunResolvedIntegerBits with the unusual forms of up to four operands inline too (`(t% + i% * 7) MOD
// 1003`, `(g% + i%) MOD 3 = 0`), for a statement whose way saves the registers for them anyway; a form of five by
// RunResolvedIntegers.
[[gnu::always_inline]] inline int64_t RunWholeIntegerBits(const NamedForm& form)
{
    const int64_t first = ResolvedInteger(form.steps[0]);
    if (form.count == 1)
        return first;
    const int64_t second = ResolvedInteger(form.steps[1]);
    if (!form.unusual) {
        const int64_t value = AppliedToIntegers(form.steps[1], first, second);
        if (form.count == 2)
            return value;
        return AppliedToIntegers(form.steps[2], value, ResolvedInteger(form.steps[2]));
    }
    if (form.count == kMaxNamedSteps) [[unlikely]]
        return RunResolvedIntegers(form, first, second).i;
    return UnusualIntegerBits(form, first, second);
}

[[gnu::always_inline]] inline double ResolvedDouble(const Step& step)
{
    const Value value = ResolvedOperand(step);
    return value.type == kTypeFloat ? value.f : static_cast<double>(value.i);
}

[[gnu::always_inline]] inline double AppliedToFloats(const Step& step, double left, double right)
{
    return ApplyToFloats(static_cast<Operator>(step.token), left, right).f;
}

// The same for one that is `floats`: a float alone as it stands, two or three operands applied in order inline, any
// other as RunResolvedFloats runs it.
[[gnu::always_inline]] inline double RunResolvedFloatBits(const NamedForm& form)
{
    if (form.count == 1)
        return ResolvedOperand(form.steps[0]).f;
    if (form.unusual) [[unlikely]]
        return RunResolvedFloats(form, ResolvedOperand(form.steps[0]), ResolvedOperand(form.steps[1])).f;
    const double value = AppliedToFloats(form.steps[1], ResolvedDouble(form.steps[0]), ResolvedDouble(form.steps[1]));
    if (form.count == 2)
        return value;
    return AppliedToFloats(form.steps[2], value, ResolvedDouble(form.steps[2]));
}

// Notes in the form, which has just run by name at a level that a routine's ready frame made, its locals from slot
// `first` on, the place of each of its variables among them; false where one is none of them.
bool NoteFormPlaces(NamedForm& form, int first);

// The same for an unusual form, of more than three steps or a bracket, where a statement runs it from the places as a
// resolved form runs (RunPlacedUnusual): how its steps then take their operands, from the places' types, as
// ResolveNamedForm would find them, or kNotPlaced where a variable is none of the level's locals.
inline constexpr uint8_t kNotPlaced = 0;
inline constexpr uint8_t kPlacedTyped = 1;    // through the operators
inline constexpr uint8_t kPlacedIntegers = 2; // as a resolved form of `integers`
inline constexpr uint8_t kPlacedFloats = 3;   // as one of `floats`
uint8_t NoteUnusualPlaces(NamedForm& form, int first);

// The value of such a form at a level that the same frame made as the running level, from its first local at
// `locals`, under the same OPTION DEFAULT, `kind` as NoteUnusualPlaces gave it: each step's value taken from its place
// and the form run as a resolved one.
Value RunPlacedUnusual(const NamedForm& form, VarSlot* const* locals, uint8_t kind);

// The same for the variable of one step, whose name has just been found through its binding, in `place`.
bool FramePlace(const Step& step, int first, uint8_t& place);

[[gnu::always_inline]] inline Value PlacedOperand(const Step& step, uint8_t place, VarSlot* const* locals)
{
    if (step.offset == kNumber)
        return {.i = step.number, .type = step.type};
    // A parameter is a reference at one call and a value at another; either is read through Data.
    return {.i = *static_cast<const int64_t*>(locals[place & ~kInFrameFloat]->Data()),
            .type = place & kInFrameFloat ? kTypeFloat : kTypeInteger};
}

// Where the kept form of the expression at `p` has its places noted for the frame `frame` and is two comparisons of
// integers joined by AND, OR or XOR (`k% = 0 OR k% = n%`), as a recursion's test of its ends often is: its four
// operands' steps and places in `pair`, in their order, the comparisons' tokens in the second's and the fourth's, and
// the joining operator's token given; else 0.
uint8_t TakePlacedPair(Text p, uint32_t frame, NamedForm& pair);

// The value of a form whose places were noted at a level that the same frame made as the running level, from its
// first local at `locals`, under the same OPTION DEFAULT: read and applied as RunNamedForm reads and applies them.
[[gnu::always_inline]] inline Value RunPlacedForm(const NamedForm& form, VarSlot* const* locals)
{
    Value value = PlacedOperand(form.steps[0], form.places[0], locals);
    if (form.count == 1)
        return value;
    Value right = PlacedOperand(form.steps[1], form.places[1], locals);
    if (form.second_first) [[unlikely]] {
        right = ApplyOperator(static_cast<Operator>(form.steps[2].token), right,
                              PlacedOperand(form.steps[2], form.places[2], locals));
        return ApplyOperator(static_cast<Operator>(form.steps[1].token), value, right);
    }
    value = ApplyOperator(static_cast<Operator>(form.steps[1].token), value, right);
    if (form.count == 2)
        return value;
    return ApplyOperator(static_cast<Operator>(form.steps[2].token), value,
                         PlacedOperand(form.steps[2], form.places[2], locals));
}

} // namespace kept_expressions

// The value of the kept form of the expression at `start`, its variables found for the running level's generation
// (`found` is BindingGeneration), as RunKept works it out; one of type 0 where RunKept must take it, as where OPTION
// DEFAULT has changed or an element is read by the text path.
Value RunFoundForm(const kept_expressions::KeptExpression& form, Text start);

Value KeepExpression(Text& p); // the first evaluation at a place
Value RunKept(Text& p, kept_expressions::KeptExpression& form);
Value RunKeptByName(Text& p, kept_expressions::KeptExpression& form);

// Whether an expression at `p` can have a kept form: it lies in the program, in a library, or in a kept copy of a
// piece of them, such as a single-line IF's branch before its ELSE, which stays where it is until the program
// changes; not in a passing copy, such as a built-in function's arguments.
[[gnu::always_inline]] inline bool HasKeptPlace(Text p)
{
    return InImage(ProgMemory, p) || InImage(LibMemory, p) || InKeptCopy(p);
}

// The value of the expression at `p`, with `p` moved behind it and its spaces as the evaluator moves it; a value of
// type 0, with `p` as it was, where the evaluator must read the text.
[[gnu::always_inline]] inline Value EvaluateKept(Text& p)
{
    if (!HasKeptPlace(p))
        return {}; // such as a copy of a function's arguments
    kept_expressions::KeptExpression* const form = g_KeptExpressions.Find(p);
    if (!form) [[unlikely]]
        return KeepExpression(p);
    return form->count == 0 ? Value{} : RunKept(p, *form);
}

// The same at a level where nothing is kept by the level's generation, as at every depth of a recursion.
[[gnu::always_inline]] inline Value EvaluateKeptByName(Text& p)
{
    if (!HasKeptPlace(p))
        return {};
    kept_expressions::KeptExpression* const form = g_KeptExpressions.Find(p);
    if (!form) [[unlikely]]
        return KeepExpression(p);
    return form->count == 0 || form->has_elements ? Value{} : RunKeptByName(p, *form);
}

} // namespace fw

#pragma GCC visibility pop
