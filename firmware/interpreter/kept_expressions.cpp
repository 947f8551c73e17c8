#include "firmware/interpreter/kept_expressions.h"

#include "firmware/interpreter/kept_expression_steps.h"

#include "common/text/ascii.h"
#include "firmware/interpreter/evaluator.h"
#include "firmware/interpreter/operators.h"
#include "firmware/interpreter/stack_guard.h"
#include "firmware/interpreter/variable_access.h"

#include <algorithm>
#include <bit>
#include <span>
#include <type_traits>

namespace fw {

constinit PositionCache<kept_expressions::KeptExpression, kLargerChip ? 1024 : 256, 2> g_KeptExpressions;

namespace {

using kept_expressions::Action;
using kept_expressions::ApplyIntegers;
using kept_expressions::FloatStep;
using kept_expressions::GivesIntegers;
using kept_expressions::IntegerOperand;
using kept_expressions::KeptExpression;
using kept_expressions::kMaxElements;
using kept_expressions::kMaxItems;
using kept_expressions::kNumber;
using kept_expressions::NamedValue;
using kept_expressions::NamesNumericScalar;
using kept_expressions::Step;
using kept_expressions::kFloats;
using kept_expressions::kFormMarks;
using kept_expressions::kIntegers;
using kept_expressions::kTyped;
using kept_expressions::kWithElements;

constexpr int kLongestKept = 255;

// Marks on a generation, which BindingGeneration never gives.
constexpr uint64_t kNotFound = ~uint64_t{0};
constexpr uint64_t kFailed = uint64_t{1} << 63; // a variable could not be found in it

// Works out an expression's operands and operators as Evaluate reads its text: the same operands, precedences and
// order of operators. They are listed as they are applied, each operator behind its operands.
class Decoder {
public:
    explicit Decoder(Text start) : start_(start) {}

    KeptExpression Decode()
    {
        Text p = start_;
        Expression(p);
        KeptExpression form{.found = kNotFound};
        if (!good_ || p - start_ > kLongestKept)
            return form;
        form.end = static_cast<uint8_t>(p - start_);
        form.bracketed = bracketed_;
        form.has_elements = has_elements_;
        // An operator right behind its second operand takes it as a step of its own.
        for (int item = 0; item < count_; ++item) {
            Step step = items_[item];
            if (step.action == Action::kLoad && item + 1 < count_ && items_[item + 1].action != Action::kLoad) {
                step.action = Action::kApplyOperand;
                step.token = items_[++item].token;
            }
            form.steps[form.count++] = step;
        }
        return form;
    }

private:
    void Expression(Text& p)
    {
        Operand(p);
        while (good_ && IsOperator(*p))
            ApplyNext(p);
    }

    void ApplyNext(Text& p)
    {
        const uint8_t token = *p++;
        if (token == TokenOf(Operator::Not) || token == TokenOf(Operator::Inv))
            return Fail(); // no binary operators
        Operand(p);
        if (good_ && IsOperator(*p) && PrecedenceOf(*p) < PrecedenceOf(token))
            From(p, PrecedenceOf(token));
        Add({.action = Action::kApplyToAside, .token = token, .offset = kNumber, .canon = -1});
    }

    void From(Text& p, int precedence_limit)
    {
        do
            ApplyNext(p);
        while (good_ && IsOperator(*p) && PrecedenceOf(*p) < precedence_limit);
    }

    void Operand(Text& p)
    {
        p = SkipSpaces(p);
        const uint8_t c = *p;
        if (IsSymbolReference(c)) {
            // As KnownVariable reads it; whether it names a numeric scalar is for the variables found to tell.
            const Text reference = p;
            p += SymbolReferenceSize(c);
            p += SuffixType(*p) != 0;
            if (reference - start_ >= kNumber)
                return Fail();
            const bool element = *p == '(';
            if (element && !(p = BehindBracket(p)))
                return Fail();
            has_elements_ |= element;
            Add({.action = Action::kLoad,
                 .offset = static_cast<uint8_t>(reference - start_),
                 .element = element,
                 .canon = static_cast<int16_t>(element ? -1 : SymCanon(reference))});
            p = SkipSpaces(p);
        } else if (common::IsDigit(c) || c == '.') {
            const Value value = getvalue(p); // numbers cannot fail to read
            Add({.number = value.i,
                 .action = Action::kLoad,
                 .type = static_cast<uint8_t>(value.type),
                 .offset = kNumber,
                 .canon = -1});
        } else if (c == '(') {
            bracketed_ = true;
            Expression(++p);
            if (!good_ || *p != ')') // a failed operand may have left no place to read
                return Fail();
            p = SkipSpaces(p + 1);
        } else {
            Fail();
        }
    }

    void Add(const Step& item)
    {
        if (!good_)
            return;
        if (count_ == kMaxItems)
            return Fail();
        items_[count_++] = item;
    }

    void Fail() { good_ = false; }

    // Behind the bracket that opens at `p`, or null where it holds a string or does not close. What lies inside is
    // for KnownElement to read, which refuses any bracket that is not made of numbers, variables and operators.
    static Text BehindBracket(Text p)
    {
        for (int depth = 0;; ++p) {
            const uint8_t c = *p;
            if (IsSymbolReference(c))
                p += SymbolReferenceSize(c) - 1;
            else if (c == 0 || c == '"')
                return nullptr;
            else if (c == '(')
                ++depth;
            else if (c == ')' && --depth == 0)
                return p + 1;
        }
    }

    Text start_;
    Step items_[kMaxItems];
    int count_ = 0;
    bool bracketed_ = false;
    bool has_elements_ = false;
    bool good_ = true;
};

// The type of a step's operand as the variables were last found for the running level.
uint8_t FoundType(const KeptExpression&, const Step& step)
{
    return step.type;
}

// Whether every operand of a form without elements is an integer and every operator gives an integer from two: then
// each value that it works out is an integer too. `type_of` gives an operand's type.
template <typename TypeOf = decltype(FoundType)>
bool OnIntegersAlone(const KeptExpression& form, TypeOf type_of = FoundType)
{
    for (const Step& step : std::span(form.steps, form.count)) {
        if (step.action != Action::kApplyToAside && type_of(form, step) != kTypeInteger)
            return false;
        if (step.action != Action::kLoad && !GivesIntegers(step.token))
            return false;
    }
    return true;
}

// Whether every operand of a form without elements is a float and every operator one of + - * and /.
template <typename TypeOf = decltype(FoundType)>
bool OnFloatsAlone(const KeptExpression& form, TypeOf type_of = FoundType)
{
    for (const Step& step : std::span(form.steps, form.count)) {
        if (step.action != Action::kApplyToAside && type_of(form, step) != kTypeFloat)
            return false;
        switch (step.action == Action::kLoad ? Operator::Add : static_cast<Operator>(step.token)) {
        case Operator::Add:
        case Operator::Subtract:
        case Operator::Multiply:
        case Operator::Divide: break;
        default: return false;
        }
    }
    return true;
}

// How a step of a form of kTyped takes its two operands: as integers, as floats, or an integer and a float, the
// integer converted, on the left or on the right.
enum StepTypes : uint8_t { kTwoIntegers, kTwoFloats, kIntegerAndFloat, kFloatAndInteger };
constexpr uint8_t kStepTypesMask = 3;

// Beside that, in the bits above it, the step's operator where it is one of those that most steps apply (its place
// in kStepOperators, from 1), so that the step is worked out by one switch of its way and its operator together; 0 for
// any other.
constexpr Operator kStepOperators[] = {Operator::Add,         Operator::Subtract, Operator::Multiply, Operator::Less,
                                       Operator::LessOrEqual, Operator::Greater,  Operator::And};
constexpr int kStepOperatorShift = 2;

constexpr uint8_t StepOperator(Operator op)
{
    for (size_t at = 0; at < std::size(kStepOperators); ++at) {
        if (kStepOperators[at] == op)
            return static_cast<uint8_t>((at + 1) << kStepOperatorShift);
    }
    return 0;
}

// The type of the value that `op` gives from operands of the types `left` and `right`, as ApplyOperator works it
// out, with how the step takes them in `taken`; 0 where that type can differ from one evaluation to the next (^ of
// two integers) or ApplyToMixed would take them.
uint8_t TypedStep(Operator op, uint8_t left, uint8_t right, uint8_t& taken)
{
    if (left == kTypeInteger && right == kTypeInteger) {
        taken = kTwoIntegers;
        switch (op) {
        case Operator::Power: return 0;
        case Operator::Divide: return kTypeFloat;
        case Operator::Add:
        case Operator::Subtract:
        case Operator::Multiply:
        case Operator::DivideInteger:
        case Operator::Mod:
        case Operator::ShiftLeft:
        case Operator::ShiftRight:
        case Operator::NotEqual:
        case Operator::GreaterOrEqual:
        case Operator::LessOrEqual:
        case Operator::Less:
        case Operator::Greater:
        case Operator::Equal:
        case Operator::And:
        case Operator::Or:
        case Operator::Xor: return kTypeInteger;
        default: return 0;
        }
    }
    if (left == kTypeFloat && right == kTypeFloat)
        taken = kTwoFloats;
    else if ((left | right) == kTypeNumber && (TokenRow(TokenOf(op)).type & kTypeFloat))
        taken = left == kTypeInteger ? kIntegerAndFloat : kFloatAndInteger;
    else
        return 0;
    switch (op) {
    case Operator::Add:
    case Operator::Subtract:
    case Operator::Power:
    case Operator::Multiply:
    case Operator::Divide: return kTypeFloat;
    case Operator::NotEqual:
    case Operator::GreaterOrEqual:
    case Operator::LessOrEqual:
    case Operator::Less:
    case Operator::Greater:
    case Operator::Equal: return kTypeInteger;
    default: return 0;
    }
}

// The type of a step's operand as its variables were found: an element's is its array's, 0 for one that the text
// path reads.
uint8_t OperandType(const KeptExpression& form, const Step& step)
{
    if (!step.element)
        return step.type;
    return step.type == 0 ? 0 : static_cast<uint8_t>(form.elements[step.number].array->ValueType());
}

// Whether each step of a form takes operands of types that the found types of its variables and resolved elements
// give and gives a value of one type, as RunSteps would find them at every evaluation: then its steps' ways are noted.
bool NoteStepTypes(KeptExpression& form)
{
    uint8_t value = OperandType(form, form.steps[0]);
    uint8_t aside[kMaxItems];
    int top = 0;
    for (int index = 1; index < form.count; ++index) {
        const Step& step = form.steps[index];
        if (step.action == Action::kLoad) {
            aside[top++] = value;
            value = OperandType(form, step);
            continue;
        }
        uint8_t left = value;
        uint8_t right = value;
        if (step.action == Action::kApplyOperand)
            right = OperandType(form, step);
        else
            left = aside[--top];
        value = TypedStep(static_cast<Operator>(step.token), left, right, form.step_types[index]);
        if (value == 0)
            return false;
        form.step_types[index] |= StepOperator(static_cast<Operator>(step.token));
    }
    form.typed_result = value;
    return true;
}

// Finding the variables costs more than the form saves unless they serve many times. A routine's first two calls may
// each find them, before its level's locals have been made the same way twice.
constexpr uint8_t kFindsInRoutine = 4;

// Finds the form's variables for the running level; false where one is not a numeric scalar that the cache knows, or
// where the form is left to the text path from now on. The first elements are resolved where their subscripts allow
// it; the others are read as the text path reads them.
[[gnu::noinline]] bool FindVariables(Text start, KeptExpression& form, uint64_t generation)
{
    if (generation == 0 || (form.found == (generation | kFailed) && (form.default_type & ~kFormMarks) == DefaultType))
        return false;
    if (!(form.found & kFailed) && g_LocalIndex != 0 && ++form.found_again == kFindsInRoutine) {
        form.count = 0;
        return false;
    }
    form.found = generation | kFailed;
    form.default_type = static_cast<uint8_t>(DefaultType | (form.has_elements ? kWithElements : 0));
    int resolved = 0;
    form.elements_resolved = true;
    for (Step& step : std::span(form.steps, form.count)) {
        if (step.offset == kNumber)
            continue;
        if (step.element) {
            step.number = resolved;
            step.type = resolved < kMaxElements ? ResolveElement(start + step.offset, form.elements[resolved]) : 0;
            resolved += step.type != 0;
            form.elements_resolved &= step.type != 0;
            continue;
        }
        Text reference = start + step.offset;
        VarSlot* const slot = KnownVariable(reference);
        if (!slot || slot->IsArray() || !(slot->type & kTypeNumber))
            return false;
        step.type = static_cast<uint8_t>(slot->ValueType());
        step.data = static_cast<const int64_t*>(slot->Data());
    }
    if (!form.has_elements && OnIntegersAlone(form))
        form.default_type |= kIntegers;
    else if (!form.has_elements && OnFloatsAlone(form))
        form.default_type |= kFloats;
    else if ((!form.has_elements || form.elements_resolved) && NoteStepTypes(form))
        form.default_type |= kTyped;
    form.found = generation;
    return true;
}

// The element of an element's step that is not resolved, as the text path reads it; type 0 where the text path must
// read it, which that does from the start of the expression, since nothing read so far changed anything.
[[gnu::noinline]] Value ElementAsText(Text reference)
{
    VarSlot* array;
    const uint8_t* const element = KnownElement(reference, array);
    if (!element || !(array->type & kTypeNumber))
        return {};
    return LoadValue(element, array->ValueType());
}

[[gnu::always_inline]] inline Value ElementOperand(const KeptExpression& form, const Step& step, Text start)
{
    g_ExprStructType = -1;
    if (step.type == 0)
        return ElementAsText(start + step.offset);
    const ResolvedElement& element = form.elements[step.number]; // resolved, with the count of its subscripts
    return LoadValue(ResolvedElementAt(element, step.type), element.array->ValueType());
}

// The form's value from its steps' operands as `operand` reads them, or type 0 where an element is one for the text
// path.
template <bool kHasElements, typename Operand>
[[gnu::always_inline]] inline Value RunSteps(const KeptExpression& form, Operand operand)
{
    if (form.bracketed)
        TestStackOverflow();
    Value value = operand(form.steps[0]);
    Value aside[kMaxItems];
    int top = 0;
    for (const Step& step : std::span(form.steps + 1, form.count - 1)) {
        if (kHasElements && value.type == 0)
            return value;
        if (step.action == Action::kLoad) {
            aside[top++] = value;
            value = operand(step);
            continue;
        }
        Value left = value;
        Value right = value;
        if (step.action == Action::kApplyOperand) {
            right = operand(step);
            if (kHasElements && right.type == 0)
                return right;
        } else {
            left = aside[--top];
        }
        value = ApplyOperator(static_cast<Operator>(step.token), left, right);
    }
    return value;
}

// A form of kIntegers or kFloats, as RunSteps works it out: the same operators applied to the same operands in the
// same order, on the operands' bits as integers or as doubles, which `operand` reads.
template <typename Number, typename Operand>
[[gnu::always_inline]] inline Value RunPlainSteps(const KeptExpression& form, Operand operand)
{
    constexpr bool kFloat = std::is_same_v<Number, double>;
    if (form.bracketed)
        TestStackOverflow();
    Number value = std::bit_cast<Number>(operand(form.steps[0]));
    Number aside[kMaxItems];
    int top = 0;
    for (const Step& step : std::span(form.steps + 1, form.count - 1)) {
        if (step.action == Action::kLoad) {
            aside[top++] = value;
            value = std::bit_cast<Number>(operand(step));
            continue;
        }
        Number left = value;
        Number right = value;
        if (step.action == Action::kApplyOperand)
            right = std::bit_cast<Number>(operand(step));
        else
            left = aside[--top];
        if constexpr (kFloat)
            value = FloatStep(step.token, left, right); // the only operators of a form of floats
        else
            value = ApplyIntegers(step.token, left, right);
    }
    if constexpr (kFloat)
        return Value::Float(value);
    else
        return Value::Integer(value);
}

// The bits of a step's operand in a form of kTyped whose elements are all resolved, read as ElementOperand reads them.
template <bool kHasElements>
[[gnu::always_inline]] inline int64_t TypedOperand(const KeptExpression& form, const Step& step)
{
    if (kHasElements && step.element) {
        g_ExprStructType = -1;
        return *reinterpret_cast<const int64_t*>(ResolvedElementAt(form.elements[step.number], step.type));
    }
    return IntegerOperand(step);
}

// A step of one of the operators of kStepOperators that takes its operands as `kWay` says, worked out as the general
// way in RunTyped works it out but with the operator known, so that TypedStepOf makes each way and operator a case of
// one switch over the step's noted way.
template <StepTypes kWay, Operator kOperator>
[[gnu::always_inline]] inline int64_t TypedStepAs(int64_t left, int64_t right)
{
    const auto floats = [](int64_t bits) { return std::bit_cast<double>(bits); };
    const auto converted = [](int64_t bits) { return static_cast<double>(bits); };
    if constexpr (kWay == kTwoIntegers)
        return ApplyToIntegers(kOperator, left, right).i;
    else if constexpr (kWay == kTwoFloats)
        return ApplyToFloats(kOperator, floats(left), floats(right)).i;
    else if constexpr (kWay == kIntegerAndFloat)
        return ApplyToFloats(kOperator, converted(left), floats(right)).i;
    else
        return ApplyToFloats(kOperator, floats(left), converted(right)).i;
}

[[gnu::always_inline]] inline int64_t TypedStepOf(uint8_t way, int64_t left, int64_t right)
{
    static_assert(std::size(kStepOperators) == 7);
#define TYPED_STEPS(kWay)                                                                                              \
    case kWay | 1 << kStepOperatorShift: return TypedStepAs<kWay, kStepOperators[0]>(left, right);                     \
    case kWay | 2 << kStepOperatorShift: return TypedStepAs<kWay, kStepOperators[1]>(left, right);                     \
    case kWay | 3 << kStepOperatorShift: return TypedStepAs<kWay, kStepOperators[2]>(left, right);                     \
    case kWay | 4 << kStepOperatorShift: return TypedStepAs<kWay, kStepOperators[3]>(left, right);                     \
    case kWay | 5 << kStepOperatorShift: return TypedStepAs<kWay, kStepOperators[4]>(left, right);                     \
    case kWay | 6 << kStepOperatorShift: return TypedStepAs<kWay, kStepOperators[5]>(left, right);                     \
    case kWay | 7 << kStepOperatorShift: return TypedStepAs<kWay, kStepOperators[6]>(left, right);
    switch (way) {
        TYPED_STEPS(kTwoIntegers)
        TYPED_STEPS(kTwoFloats)
        TYPED_STEPS(kIntegerAndFloat)
        TYPED_STEPS(kFloatAndInteger)
    default: __builtin_unreachable();
    }
#undef TYPED_STEPS
}

// A form of kTyped, as RunSteps works it out: the same operators applied to the same operands in the same order, each
// step on its operands' bits as its noted way takes them, an integer beside a float converted as AsFloat converts it.
template <bool kHasElements>
[[gnu::noinline]] Value RunTyped(const KeptExpression& form)
{
    if (form.bracketed)
        TestStackOverflow();
    int64_t value = TypedOperand<kHasElements>(form, form.steps[0]);
    int64_t aside[kMaxItems];
    int top = 0;
    for (int index = 1; index < form.count; ++index) {
        const Step& step = form.steps[index];
        if (step.action == Action::kLoad) {
            aside[top++] = value;
            value = TypedOperand<kHasElements>(form, step);
            continue;
        }
        int64_t left = value;
        int64_t right = value;
        if (step.action == Action::kApplyOperand)
            right = TypedOperand<kHasElements>(form, step);
        else
            left = aside[--top];
        const auto op = static_cast<Operator>(step.token);
        if (const uint8_t way = form.step_types[index]; way >> kStepOperatorShift != 0) {
            value = TypedStepOf(way, left, right);
            continue;
        }
        switch (form.step_types[index] & kStepTypesMask) {
        case kTwoIntegers: value = ApplyToIntegers(op, left, right).i; break;
        case kTwoFloats:
            value = ApplyToFloats(op, std::bit_cast<double>(left), std::bit_cast<double>(right)).i;
            break;
        case kIntegerAndFloat:
            value = ApplyToFloats(op, static_cast<double>(left), std::bit_cast<double>(right)).i;
            break;
        default: value = ApplyToFloats(op, std::bit_cast<double>(left), static_cast<double>(right)).i; break;
        }
    }
    return {.i = value, .type = form.typed_result};
}

template <typename Number>
[[gnu::noinline]] Value RunPlain(const KeptExpression& form)
{
    return RunPlainSteps<Number>(form, IntegerOperand);
}

template <bool kHasElements>
[[gnu::always_inline]] inline Value Run(const KeptExpression& form, Text start)
{
    return RunSteps<kHasElements>(form, [&form, start](const Step& step) [[gnu::always_inline]] {
        return kHasElements && step.element ? ElementOperand(form, step, start) : step.Operand();
    });
}

// An element that only the text path's KnownElement reads may evaluate a subscript, which may keep another expression
// in the entry that holds this one: the form runs from a copy.
[[gnu::noinline]] Value RunFromCopy(Text& p, const KeptExpression& form)
{
    const KeptExpression copy = form;
    const Value value = Run<true>(copy, p);
    if (value.type == 0) {
        if (KeptExpression* const kept = g_KeptExpressions.Find(p))
            kept->count = 0; // read as text from now on
        return value;
    }
    p += copy.end;
    return value;
}

// A form whose variables are to be found, or that has elements.
[[gnu::noinline]] Value RunKeptAnew(Text& p, KeptExpression& form, uint64_t generation)
{
    if (form.found != generation || (form.default_type & ~kFormMarks) != DefaultType) {
        if (!FindVariables(p, form, generation))
            return {};
    }
    const Text start = p;
    if (!form.has_elements) {
        p += form.end;
        return Run<false>(form, start);
    }
    if (!form.elements_resolved)
        return RunFromCopy(p, form);
    p += form.end;
    return Run<true>(form, start);
}

} // namespace

namespace {

template <bool kHasElements>
[[gnu::noinline]] Value RunOutOfLine(const KeptExpression& form, Text start)
{
    return Run<kHasElements>(form, start);
}

} // namespace

// Each way is a function of its own, so that the way to it saves no registers.
Value RunFoundForm(const KeptExpression& form, Text start)
{
    const int marks = form.default_type ^ DefaultType;
    if (marks == kIntegers)
        return RunPlain<int64_t>(form);
    if (marks == kFloats)
        return RunPlain<double>(form);
    if (marks == kTyped)
        return RunTyped<false>(form);
    if (marks == 0)
        return RunOutOfLine<false>(form, start);
    if (marks == (kWithElements | kTyped))
        return RunTyped<true>(form);
    if (marks == kWithElements && form.elements_resolved)
        return RunOutOfLine<true>(form, start);
    return {};
}

Value RunKept(Text& p, KeptExpression& form)
{
    const uint64_t generation = BindingGeneration();
    if (form.found != generation) [[unlikely]]
        return RunKeptAnew(p, form, generation);
    const Text start = p;
    if (const int marks = form.default_type ^ DefaultType; marks != 0) {
        if (marks == kIntegers) {
            p += form.end;
            return RunPlain<int64_t>(form);
        }
        if (marks == kFloats) {
            p += form.end;
            return RunPlain<double>(form);
        }
        if (marks == kTyped) {
            p += form.end;
            return RunTyped<false>(form);
        }
        if (marks == (kWithElements | kTyped)) {
            p += form.end;
            return RunTyped<true>(form);
        }
        return RunKeptAnew(p, form, generation);
    }
    p += form.end;
    return Run<false>(form, start);
}

[[gnu::noinline]] void ForgetNamedTypes(KeptExpression& form)
{
    form.named_default = static_cast<uint8_t>(DefaultType);
    for (Step& step : std::span(form.steps, form.count))
        step.slot_type = 0;
}

// Any other form: all the variables first, so that the text path can take over where one is not the form's kind.
[[gnu::noinline]] Value RunNamedSteps(Text& p, KeptExpression& form)
{
    const int64_t* values[kMaxItems];
    for (int item = 0; item < form.count; ++item) {
        Step& step = form.steps[item];
        if (step.offset != kNumber && !(values[item] = NamedValue(p, step)))
            return {};
    }
    p += form.end;
    const Step* const steps = form.steps;
    return RunSteps<false>(form, [steps, &values](const Step& step) {
        if (step.offset == kNumber)
            return step.Operand();
        const int item = static_cast<int>(&step - steps);
        return Value{.i = *values[item], .type = step.slot_type & kValueTypeMask};
    });
}

namespace {

// A level's locals made by a frame are each noted so at most this often: where one place of the program is read at
// levels of two frames in turn, as a subroutine that two FUNCTIONs GOSUB to, it is read by name from then on.
constexpr uint8_t kMostFrameNotes = 4;

// The type of a variable's step as its place gives it, of a number's as it stands.
uint8_t PlacedType(uint8_t place)
{
    return place & kept_expressions::kInFrameFloat ? kTypeFloat : kTypeInteger;
}

// At a level that the frame `frame` made, its locals from slot `first` on, where the form has just run by name: each
// of its variables' places among those locals, for the next levels that the same frame makes; or, where one is none
// of them, that the form is read by name at every level from now on.
[[gnu::noinline]] void NoteFramePlaces(KeptExpression& form, uint32_t frame, int first)
{
    ++form.frame_notes;
    form.frame = 0;
    for (int item = 0; item < form.count; ++item) {
        const Step& step = form.steps[item];
        if (step.offset != kNumber && !kept_expressions::FramePlace(step, first, form.places[item])) {
            form.frame_notes = kMostFrameNotes;
            return;
        }
    }
    const auto type_of = [](const KeptExpression& kept, const Step& step) {
        return step.offset == kNumber ? step.type : PlacedType(kept.places[&step - kept.steps]);
    };
    form.placed_plain = static_cast<uint8_t>(OnIntegersAlone(form, type_of) ? kIntegers
                                             : OnFloatsAlone(form, type_of)  ? kFloats
                                                                             : 0);
    form.frame = frame;
}

// The value of a form whose places were noted for the frame that made the running level, read from them as
// RunKeptByName reads the variables by their names.
[[gnu::noinline]] Value RunPlaced(Text& p, const KeptExpression& form)
{
    VarSlot* const* const locals = g_slotrec.data() + SymLevelFrames[g_LocalIndex].first;
    p += form.end;
    const Step* const steps = form.steps;
    const uint8_t* const places = form.places;
    // A parameter is a reference at one call and a value at another; either is read through Data.
    const auto bits = [steps, places, locals](const Step& step) {
        const uint8_t place = places[&step - steps];
        return step.offset == kNumber ? step.number
                                      : *static_cast<const int64_t*>(
                                            locals[place & ~kept_expressions::kInFrameFloat]->Data());
    };
    const auto operand = [steps, places, &bits](const Step& step) {
        return Value{.i = bits(step),
                     .type = step.offset == kNumber ? step.type : PlacedType(places[&step - steps])};
    };
    // As by name, a variable alone or with one operand takes no test of the stack.
    if (form.count <= 2 && steps[0].offset != kNumber)
        return form.count == 1 ? operand(steps[0])
                               : ApplyOperator(static_cast<Operator>(steps[1].token), operand(steps[0]),
                                               operand(steps[1]));
    if (form.placed_plain == kIntegers)
        return RunPlainSteps<int64_t>(form, bits);
    if (form.placed_plain == kFloats)
        return RunPlainSteps<double>(form, bits);
    return RunSteps<false>(form, operand);
}

[[gnu::always_inline]] inline Value RunByName(Text& p, KeptExpression& form)
{
    if (form.named_default != DefaultType) [[unlikely]]
        ForgetNamedTypes(form);
    // A variable alone, or with an operator and a number or a variable, as most are.
    Step& first = form.steps[0];
    if (form.count > 2 || first.offset == kNumber)
        return RunNamedSteps(p, form);
    const int64_t* const value = NamedValue(p, first);
    if (!value)
        return {};
    const Value left{.i = *value, .type = first.slot_type & kValueTypeMask};
    if (form.count == 1) {
        p += form.end;
        return left;
    }
    Step& second = form.steps[1];
    Value right{.i = second.number, .type = second.type};
    if (second.offset != kNumber) {
        const int64_t* const other = NamedValue(p, second);
        if (!other)
            return {};
        right = {.i = *other, .type = second.slot_type & kValueTypeMask};
    }
    p += form.end;
    return ApplyOperator(static_cast<Operator>(second.token), left, right);
}

} // namespace

Value RunKeptByName(Text& p, KeptExpression& form)
{
    if (SymLevelMadeBy(form.frame))
        return RunPlaced(p, form);
    const Value value = RunByName(p, form);
    if (form.frame_notes < kMostFrameNotes && value.type != 0) [[unlikely]] {
        const LevelFrame* here = nullptr;
        if (const uint32_t frame = SymFrameHere(here); frame != 0 && frame != form.frame)
            NoteFramePlaces(form, frame, here->first);
    }
    return value;
}


Value KeepExpression(Text& p)
{
    if (!InKeptText(p))
        return {};
    g_KeptExpressions.Keep(p, Decoder(p).Decode());
    return EvaluateKept(p);
}

} // namespace fw
