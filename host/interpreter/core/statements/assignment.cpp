// Statements that write a variable, or part of one.
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/expressions/parser.h"
#include "host/interpreter/core/memory_budget.h"
#include "host/interpreter/core/run/execution.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/statements/handlers.h"
#include "host/interpreter/core/variables/arrays.h"
#include "host/interpreter/core/variables/long_strings.h"
#include "host/interpreter/core/variables/structures.h"
#include "host/interpreter/core/variables/variables.h"
#include "platform/clock.h"

namespace host {
namespace {

// Out of the way of the numbers' path.
[[gnu::noinline]] void StoreText(SimVar& variable, std::u16string& text)
{
    if (ChargeRunMemory(text.size() * sizeof(char16_t)))
        variable.text = std::move(text);
}

// Out of the way of the numbers' path.
[[gnu::noinline]] void CopyText(SimVar& variable, const std::u16string& text)
{
    if (ChargeRunMemory(text.size() * sizeof(char16_t)))
        variable.text = text;
}

// Takes the text.
[[gnu::always_inline]] inline void StoreIn(SimVar& variable, Operand value, std::u16string& text)
{
    if (variable.is_const)
        SetInterpreterError(kCannotChangeConstant);
    else if (variable.IsString() != value.IsString())
        SetInterpreterError(variable.IsString() ? kExpectedString : kExpectedNumber);
    else if (value.IsInteger())
        variable.SetInteger(value.integer);
    else if (value.IsString())
        StoreText(variable, text);
    else
        variable.SetNumber(value.number);
}

// As StoreIn does with a number, the refusals out of line.
[[gnu::noinline]] void RefuseNumber(const SimVar& variable)
{
    SetInterpreterError(variable.is_const ? kCannotChangeConstant : kExpectedString);
}

[[gnu::always_inline]] inline void StoreNumberIn(SimVar& variable, Operand value)
{
    if (variable.is_const || variable.IsString()) [[unlikely]]
        RefuseNumber(variable);
    else if (value.IsInteger())
        variable.SetInteger(value.integer);
    else
        variable.SetNumber(value.number);
}

void Store(const VariableRef& target, Operand value, std::u16string& text)
{
    if (SimVar* variable = ErrorPending() ? nullptr : target.Get())
        StoreIn(*variable, value, text);
}

// target = expression. The target, with its indexes, is settled before the expression is looked at.
class Assignment : public Statement {
public:
    explicit Assignment(std::unique_ptr<Target> (Parser::*parse_target)())
        : start_(SourcePosition::Here()), structure_(InternKey(ScanName() + "{}"))
    {
        start_.ResumeScan();
        Parser parser;
        target_ = (parser.*parse_target)();
        value_ = AcceptText("=") ? parser.ParseFinalExpression() : MakeFailure("Expected =");
        only_writes_variable_ = true;
    }

    void Run() const override
    {
        if (FindVariable(structure_) && AssignStructure())
            return;
        if (Variable* scalar = target_->ExistingScalar())
            return AssignScalar(*scalar);
        const ElementSyntax* element = target_->Element();
        if (Variable* array = element ? FindVariable(*element->array) : nullptr)
            return AssignElement(*element, *array);
        const VariableRef target = target_->Resolve();
        if (!target)
            return;
        std::u16string text;
        Store(target, value_->Evaluate(text), text);
    }

    Assignment(Assignment&&) = default;

    const Expression& Value() const { return *value_; }
    const Symbol* Scalar() const { return target_->Scalar(); }
    const ElementSyntax* Element() const { return target_->Element(); }

protected:
    SourcePosition start_;
    const Symbol& structure_;
    std::unique_ptr<Target> target_;
    ExpressionPtr value_;

private:
    // As Store does with a reference to the variable, which the expression may erase.
    void AssignScalar(Variable& scalar) const
    {
        const uint32_t serial = scalar.serial;
        std::u16string text;
        const Operand value = value_->Evaluate(text);
        if (ErrorPending())
            return;
        if (scalar.serial != serial)
            return SetInterpreterError(kVariableGone);
        StoreIn(scalar.value, value, text);
    }

    // The same for an element of an array that exists, whose index is settled first.
    void AssignElement(const ElementSyntax& element, Variable& array) const
    {
        std::u16string text;
        ArrayIndex index;
        if (!element.ResolveIndex(array, index, text))
            return;
        const uint32_t serial = array.serial;
        text.clear();
        const Operand value = value_->Evaluate(text);
        if (ErrorPending())
            return;
        if (array.serial != serial || !array.array.HasSlot(index))
            return SetInterpreterError(kVariableGone);
        StoreIn(array.array.Touch(index), value, text);
    }

    bool AssignStructure() const
    {
        start_.ResumeScan();
        return AssignStructValue();
    }

};

// target = value, for a scalar target and a value that is a literal number or a scalar variable: the variable is found
// by its symbol and the value read in place, since reading it can run nothing that would move the target. Anything
// else (no such variable yet, a structure of the name, a value that is a string or not there) takes the general way.
template <Shape kValue>
class ScalarAssignment final : public Assignment {
public:
    explicit ScalarAssignment(Assignment&& parsed)
        : Assignment(std::move(parsed)), symbol_(*target_->Scalar()), value_read_(*value_)
    {
    }

    void Run() const override
    {
        Variable* scalar = FindVariable(symbol_);
        if constexpr (kValue == Shape::Any) {
            if (!scalar || FindVariable(structure_)) [[unlikely]]
                return Assignment::Run();
            // As Store does with a reference to the variable, which the expression may erase.
            const uint32_t serial = scalar->serial;
            std::u16string text;
            const Operand value = value_->Evaluate(text);
            if (ErrorPending())
                return;
            if (scalar->serial != serial) [[unlikely]]
                return SetInterpreterError(kVariableGone);
            if (value.IsString()) [[unlikely]]
                return StoreIn(scalar->value, value, text);
            StoreNumberIn(scalar->value, value);
        } else {
            Operand value;
            if (!scalar || FindVariable(structure_) || ErrorPending() || !value_read_.TryRead(value)) [[unlikely]]
                return Assignment::Run();
            StoreNumberIn(scalar->value, value);
        }
    }

private:
    const Symbol& symbol_;
    ShapedOperand<kValue> value_read_;
};

// `a operator value` for the operation assignments below, a being what the target holds, handed to `store`; false
// where the general way must run instead (a value to be read in place that is not a plain number). A value that is a
// literal or a variable is read in place, as it can run nothing; any other is evaluated, and may erase the target,
// which `gone` tells after it. A division by zero raises its error here, and the target keeps its value.
template <Operand (*Operation)(Operand, Operand), Shape kValue, typename Gone, typename Store>
[[gnu::always_inline]] inline bool WorkOut(Operand a, const ShapedOperand<kValue>& right, Gone gone, Store store)
{
    if constexpr (kValue == Shape::Any) {
        std::u16string text;
        const Operand b = right.Evaluate(text);
        if (b.IsString()) [[unlikely]] {
            SetInterpreterError(kExpectedNumber);
            return true;
        }
        const Operand value = Operation(a, b);
        if (ErrorPending())
            return true;
        if (gone()) [[unlikely]] {
            SetInterpreterError(kVariableGone);
            return true;
        }
        store(value);
    } else {
        Operand b;
        if (!right.TryRead(b)) [[unlikely]]
            return false;
        const Operand value = Operation(a, b);
        if (!ErrorPending()) [[likely]]
            store(value);
    }
    return true;
}

// name = name + value, name = name * value and the like, for a scalar that holds a number: the variable is read where
// it is found and the value is worked out as the operator's node would work it out, right after it, so that the
// operator's node and its call are left out (WorkOut). What does not hold a number takes the general way from its
// start.
template <Operand (*Operation)(Operand, Operand), Shape kValue>
class OperationAssignment final : public Assignment {
public:
    OperationAssignment(Assignment&& parsed, const Expression& right)
        : Assignment(std::move(parsed)), symbol_(*target_->Scalar()), right_(right)
    {
    }

    void Run() const override
    {
        Variable* scalar = FindVariable(symbol_);
        if (!scalar || scalar->value.IsString() || FindVariable(structure_)) [[unlikely]]
            return Assignment::Run();
        if constexpr (kValue != Shape::Any) {
            if (ErrorPending()) [[unlikely]]
                return Assignment::Run();
        }
        const Operand a = scalar->value.IsInteger() ? Operand::Integer(scalar->value.integer)
                                                    : Operand::Float(scalar->value.number);
        const uint32_t serial = scalar->serial;
        const auto gone = [&] { return scalar->serial != serial; };
        const auto store = [&](Operand value) { StoreNumberIn(scalar->value, value); };
        if (!WorkOut<Operation>(a, right_, gone, store)) [[unlikely]]
            Assignment::Run();
    }

private:
    const Symbol& symbol_;
    ShapedOperand<kValue> right_;
};

// target(index) = target(index) + value and the like, for an element of one index that is a variable and holds a
// number: the index is settled and checked, the element read where it is, and the value worked out after it as the
// operator's node would, so that the node, its call and the element's second reading are left out. A value that may
// run code is evaluated after the index and may erase the array or move the element, as the general way's value may.
template <Operand (*Operation)(Operand, Operand), Shape kValue>
class ElementOperationAssignment final : public Assignment {
public:
    ElementOperationAssignment(Assignment&& parsed, const Expression& right)
        : Assignment(std::move(parsed)), element_(*target_->Element()), index_read_(*element_.first), right_(right)
    {
    }

    void Run() const override
    {
        Variable* array = FindVariable(*element_.array);
        ArrayIndex index;
        if (!array || FindVariable(structure_) || ErrorPending() || !TryShapedIndex(index_read_, *array, index))
            [[unlikely]]
            return Assignment::Run();
        // An element not made yet is made by the general way's reading of it.
        const SimVar* element = array->array.Find(index);
        if (!element || element->IsString()) [[unlikely]]
            return Assignment::Run();
        const Operand a = element->IsInteger() ? Operand::Integer(element->integer) : Operand::Float(element->number);
        const uint32_t serial = array->serial;
        const auto gone = [&] { return array->serial != serial || !array->array.HasSlot(index); };
        const auto store = [&](Operand value) { StoreNumberIn(array->array.Touch(index), value); };
        if (!WorkOut<Operation>(a, right_, gone, store)) [[unlikely]]
            Assignment::Run();
    }

private:
    const ElementSyntax& element_;
    ShapedIndex<IndexShape::Variable> index_read_;
    ShapedOperand<kValue> right_;
};

template <Operand (*Operation)(Operand, Operand)>
std::unique_ptr<Assignment> MakeOperationAssignment(Assignment& parsed, const Expression& right)
{
    return WithShapeOf(right, [&]<Shape kValue>() -> std::unique_ptr<Assignment> {
        if (parsed.Element())
            return std::make_unique<ElementOperationAssignment<Operation, kValue>>(std::move(parsed), right);
        return std::make_unique<OperationAssignment<Operation, kValue>>(std::move(parsed), right);
    });
}

// Whether the value is an operator whose left operand is the target itself: the same scalar, or the same element of
// one index that is a variable.
bool OperatesOnTarget(const Assignment& parsed, const OperatorParts& parts)
{
    if (!parts.left)
        return false;
    if (const Symbol* scalar = parsed.Scalar())
        return parts.left->ScalarVariable() == scalar;
    const ElementSyntax* element = parsed.Element();
    const ElementOfVariable* read = parts.left->ElementRead();
    return element && read && IndexShapeOf(*element) == IndexShape::Variable && read->array == element->array &&
           read->index == element->first->ScalarVariable();
}

// For the operators that an assignment to their left operand works out itself; nullptr for the others.
std::unique_ptr<Assignment> MakeOperationAssignment(Assignment& parsed)
{
    const OperatorParts parts = parsed.Value().ArithmeticParts();
    if (!OperatesOnTarget(parsed, parts))
        return nullptr;
    const auto is = [&](Operand (*known)(Operand, Operand)) { return parts.operation == known; };
    if (is(Add))
        return MakeOperationAssignment<Add>(parsed, *parts.right);
    if (is(Subtract))
        return MakeOperationAssignment<Subtract>(parsed, *parts.right);
    if (is(Multiply))
        return MakeOperationAssignment<Multiply>(parsed, *parts.right);
    if (is(Divide))
        return MakeOperationAssignment<Divide>(parsed, *parts.right);
    if (is(DivideWhole<WrappingDivide>))
        return MakeOperationAssignment<DivideWhole<WrappingDivide>>(parsed, *parts.right);
    if (is(DivideWhole<WrappingRemainder>))
        return MakeOperationAssignment<DivideWhole<WrappingRemainder>>(parsed, *parts.right);
    return nullptr;
}

// target(index) = value, for a one-dimensional element whose index is read in place: the array found by its symbol, the
// index checked against it, and a value that is a literal number or a numeric variable read in place too. Any other
// value is evaluated as the general way evaluates it, after the index, and may erase the array or move the element.
template <IndexShape kIndex, Shape kValue>
class ElementAssignment final : public Assignment {
public:
    explicit ElementAssignment(Assignment&& parsed)
        : Assignment(std::move(parsed)), element_(*target_->Element()), index_read_(*element_.first),
          value_read_(*value_)
    {
    }

    void Run() const override
    {
        Variable* array = FindVariable(*element_.array);
        ArrayIndex index;
        if (!array || FindVariable(structure_) || ErrorPending()) [[unlikely]]
            return Assignment::Run();
        if constexpr (kValue == Shape::Any) {
            if (!TryShapedIndex(index_read_, *array, index)) [[unlikely]]
                return Assignment::Run();
            const uint32_t serial = array->serial;
            std::u16string text;
            const Operand value = value_->Evaluate(text);
            if (ErrorPending())
                return;
            if (array->serial != serial || !array->array.HasSlot(index)) [[unlikely]]
                return SetInterpreterError(kVariableGone);
            if (value.IsString()) [[unlikely]]
                return StoreIn(array->array.Touch(index), value, text);
            StoreNumberIn(array->array.Touch(index), value);
        } else {
            // The index first, as the element that a value of an element reads is the last one used.
            Operand value;
            if (!TryShapedIndex(index_read_, *array, index) || !value_read_.TryRead(value)) [[unlikely]]
                return Assignment::Run();
            StoreNumberIn(array->array.Touch(index), value);
        }
    }

private:
    const ElementSyntax& element_;
    ShapedIndex<kIndex> index_read_;
    ShapedOperand<kValue> value_read_;
};

// target = "text" or target = source$: a string variable takes the text straight from where it is kept.
class TextAssignment final : public Assignment {
public:
    TextAssignment(Assignment&& parsed, const std::u16string* literal, const Symbol* source)
        : Assignment(std::move(parsed)), literal_(literal), source_(source)
    {
    }

    void Run() const override
    {
        Variable* scalar = target_->ExistingScalar();
        const std::u16string* text = literal_ ? literal_ : SourceText();
        if (text && scalar && scalar->value.IsString() && !scalar->value.is_const && !FindVariable(structure_))
            return CopyText(scalar->value, *text);
        Assignment::Run();
    }

private:
    const std::u16string* SourceText() const
    {
        const Variable* source = FindVariable(*source_);
        return source && source->value.IsString() ? &source->value.text : nullptr;
    }

    const std::u16string* literal_; // the value's, when it is a literal
    const Symbol* source_;          // otherwise the variable that it names
};

std::unique_ptr<Assignment> MakeAssignment(std::unique_ptr<Target> (Parser::*parse_target)())
{
    Assignment parsed(parse_target);
    const std::u16string* literal = parsed.Value().StringConstant();
    const Symbol* source = parsed.Value().ScalarVariable();
    if (literal || (source && source->key.ends_with('$')))
        return std::make_unique<TextAssignment>(std::move(parsed), literal, source);
    if (parsed.Scalar() && !KeptFactsOff()) {
        if (std::unique_ptr<Assignment> assignment = MakeOperationAssignment(parsed))
            return assignment;
        return WithShapeOf(parsed.Value(), [&]<Shape kValue>() -> std::unique_ptr<Assignment> {
            return std::make_unique<ScalarAssignment<kValue>>(std::move(parsed));
        });
    }
    if (const ElementSyntax* element = parsed.Element(); element && IndexShapeOf(*element) != IndexShape::Any) {
        if (std::unique_ptr<Assignment> assignment = MakeOperationAssignment(parsed))
            return assignment;
        return WithIndexShapeOf(*element, [&]<IndexShape kIndex>() -> std::unique_ptr<Assignment> {
            if constexpr (kIndex == IndexShape::Any) {
                return std::make_unique<Assignment>(std::move(parsed));
            } else {
                return WithShapeOf(parsed.Value(), [&]<Shape kValue>() -> std::unique_ptr<Assignment> {
                    return std::make_unique<ElementAssignment<kIndex, kValue>>(std::move(parsed));
                });
            }
        });
    }
    return std::make_unique<Assignment>(std::move(parsed));
}

// TIMER = milliseconds
class TimerAssignment final : public Statement {
public:
    void Run() const override
    {
        InterpValue value;
        value_->EvaluateInto(value);
        if (ExpectNumberValue(value))
            g_RunStartTime = WrappingSubtract(platform::ElapsedMilliseconds(), RoundHalfAway(value.number));
    }

private:
    ExpressionPtr value_ = Parser().ParseFinalExpression();
};

// target() = source(): every element, the two arrays being of one type and size. Arrays of structures are the
// structure assignment's.
class ArrayCopy final : public Statement {
public:
    ArrayCopy(std::string target, std::string source, StatementPtr structure_assignment)
        : target_(std::move(target)), source_(std::move(source)), structure_(InternKey(target_ + "{}")),
          structure_assignment_(std::move(structure_assignment))
    {
    }

    void Run() const override
    {
        if (FindVariable(structure_))
            return structure_assignment_->Run();
        const ArrayRef target = FindArray(target_);
        const ArrayRef source = FindArray(source_);
        if (!Require(target && source, "Expected an array") ||
            !Require(target.Type() == source.Type(), "Incompatible type") ||
            !Require(target.Count() == source.Count(), "Array size mismatch") || target == source)
            return;
        for (int64_t k = 0; k < source.Count() && !ErrorPending(); ++k)
            target.Set(k, source.ValueAt(k));
    }

private:
    std::string target_;
    std::string source_;
    const Symbol& structure_;
    StatementPtr structure_assignment_;
};

// "name()", which the position then is past; empty, and the position where it was, when something else comes.
std::string AcceptWholeArrayName()
{
    const size_t start = g_StatementText.position;
    std::string name = ScanName();
    if (!name.empty() && AcceptText("(") && AcceptText(")"))
        return name;
    g_StatementText.position = start;
    return {};
}

StatementPtr CompileAnyAssignment(std::unique_ptr<Target> (Parser::*parse_target)())
{
    const size_t start = g_StatementText.position;
    if (AcceptKeyword("TIMER") && AcceptText("="))
        return std::make_unique<TimerAssignment>();
    g_StatementText.position = start;
    if (std::string target = AcceptWholeArrayName(); !target.empty() && AcceptText("=")) {
        if (std::string source = AcceptWholeArrayName(); !source.empty() && AtStatementEnd()) {
            g_StatementText.position = start;
            return std::make_unique<ArrayCopy>(std::move(target), std::move(source),
                                               MakeAssignment(parse_target));
        }
    }
    g_StatementText.position = start;
    return MakeAssignment(parse_target);
}

constexpr std::string_view kIncNeedsValue = "INC on a string needs a value";

// Adds the amount to the variable, or appends its text to the string. Takes the text.
[[gnu::noinline]] void AddToAnyVariable(SimVar& variable, Operand amount, std::u16string& text)
{
    if (variable.IsString() != amount.IsString())
        SetInterpreterError(variable.IsString() ? kExpectedString : kExpectedNumber);
    else if (variable.is_const)
        SetInterpreterError(kCannotChangeConstant);
    else if (variable.IsInteger() && amount.IsInteger())
        variable.integer = WrappingAdd(variable.integer, amount.integer);
    else if (!variable.IsString())
        variable.SetNumber(variable.AsNumber() + amount.AsNumber());
    else if (CheckAllocation(variable.text.size() + text.size(), sizeof(char16_t)))
        variable.text += text;
}

// The same, a whole number added to an integer inline.
[[gnu::always_inline]] inline void AddTo(SimVar& variable, Operand amount, std::u16string& text)
{
    if (variable.IsInteger() && amount.IsInteger() && !variable.is_const) [[likely]]
        variable.integer = WrappingAdd(variable.integer, amount.integer);
    else
        AddToAnyVariable(variable, amount, text);
}

// INC | CAT variable [, amount]
class Increment final : public Statement {
public:
    Increment()
    {
        Parser parser;
        target_ = parser.ParseTarget();
        has_amount_ = AcceptText(",");
        if (has_amount_)
            amount_ = parser.ParseFinalExpression();
        else
            amount_ = AtStatementEnd() ? MakeNumberLiteral(Operand::Integer(1)) : MakeFailure(SyntaxErrorHere());
        direct_amount_ = DirectOperand(*amount_);
        only_writes_variable_ = true;
    }

    void Run() const override
    {
        if (Variable* scalar = target_->ExistingScalar())
            return AddToScalar(*scalar);
        const VariableRef target = target_->Resolve();
        if (!Require(has_amount_ || !target.IsString(), kIncNeedsValue))
            return;
        std::u16string text;
        const Operand amount = amount_->Evaluate(text);
        if (SimVar* variable = ErrorPending() ? nullptr : target.Get())
            AddTo(*variable, amount, text);
    }

private:
    // As the general way does with a reference to the variable, which the amount may erase.
    void AddToScalar(Variable& scalar) const
    {
        if (!Require(has_amount_ || !scalar.value.IsString(), kIncNeedsValue))
            return;
        const uint32_t serial = scalar.serial;
        std::u16string text;
        const Operand amount = direct_amount_.Evaluate(*amount_, text);
        if (ErrorPending())
            return;
        if (scalar.serial != serial)
            return SetInterpreterError(kVariableGone);
        AddTo(scalar.value, amount, text);
    }

    std::unique_ptr<Target> target_;
    ExpressionPtr amount_;
    DirectOperand direct_amount_;
    bool has_amount_;
};

// What follows the target of MID$( ) =, BYTE( ) = and the like: , position [, count]) = value
struct PartAssignment {
    int64_t position = 0;
    std::optional<int64_t> count;
    InterpValue value;
};

PartAssignment ScanPartAssignment(bool takes_count)
{
    PartAssignment part;
    ReadText(",");
    part.position = EvalInteger();
    if (takes_count && AcceptText(","))
        part.count = EvalInteger();
    ReadText(")");
    ReadText("=");
    EvalExpression(part.value);
    ReportLeftoverText();
    return part;
}

VariableRef ScanPartTarget(bool wants_string, std::string_view mismatch)
{
    ReadText("(");
    const VariableRef target = ScanVariableForWrite();
    RaiseUnless(target.IsString() == wants_string, mismatch);
    return target;
}

// The value goes in whole, so the length changes when it differs from the count.
bool ReplacePart(std::u16string& text, const PartAssignment& part, std::string_view word)
{
    const int64_t start = part.position;
    if (start < 1 || start > std::ssize(text) + 1)
        SetInterpreterError(std::string(word) + ": start " + std::to_string(start) + " is outside the string");
    if (!CheckAllocation(text.size() + part.value.text.size(), sizeof(char16_t)))
        return false;
    text.replace(start - 1, std::max<int64_t>(part.count.value_or(part.value.text.size()), 0), part.value.text);
    return true;
}

// nullptr, with an error raised, when the variable has gone or is a constant.
SimVar* Writable(const VariableRef& target)
{
    SimVar* variable = target.Get();
    return variable && Require(!variable->is_const, kCannotChangeConstant) ? variable : nullptr;
}

} // namespace

StatementPtr CompileLet()
{
    return CompileAnyAssignment(&Parser::ParseTarget);
}

StatementPtr CompileAssignment()
{
    return CompileAnyAssignment(&Parser::ParseUnreservedTarget);
}

StatementPtr CompileInc()
{
    return std::make_unique<Increment>();
}

// MID$(variable$, start [, count]) = text
void StmtMidAssign()
{
    const VariableRef target = ScanPartTarget(true, "MID$( ) = needs a string variable");
    const PartAssignment part = ScanPartAssignment(true);
    if (SimVar* variable = ExpectStringValue(part.value) ? Writable(target) : nullptr)
        ReplacePart(variable->text, part, "MID$");
}

// LMID(long%(), start [, count]) = text
void StmtLmidAssign()
{
    const ArrayRef array = ExpectText("(") ? CheckLongStringArray() : ArrayRef();
    const PartAssignment part = ScanPartAssignment(true);
    if (!ExpectStringValue(part.value))
        return;
    std::u16string text = GetLongStringText(array);
    if (ReplacePart(text, part, "LMID"))
        StoreLongString(array, text);
}

// BYTE(variable$, position) = code
void StmtByteAssign()
{
    const VariableRef target = ScanPartTarget(true, "BYTE( ) = needs a string variable");
    const PartAssignment part = ScanPartAssignment(false);
    SimVar* variable = ExpectNumberValue(part.value) ? Writable(target) : nullptr;
    if (!variable)
        return;
    if (part.position < 1 || part.position > std::ssize(variable->text))
        return SetInterpreterError("BYTE: byte " + std::to_string(part.position) + " is outside the string");
    if (Require(part.value.number >= 0 && part.value.number <= 255, "BYTE: the value must be 0 to 255"))
        variable->text[part.position - 1] = static_cast<char16_t>(ValueToInteger(part.value));
}

// BIT(variable, bit) = value
void StmtBitAssign()
{
    const VariableRef target = ScanPartTarget(false, "BIT( ) = needs an integer variable");
    const PartAssignment part = ScanPartAssignment(false);
    if (!ExpectNumberValue(part.value) ||
        !Require(part.position >= 0 && part.position <= 63, "BIT: the bit must be 0 to 63"))
        return;
    if (SimVar* variable = Writable(target))
        variable->SetInteger(WithBit(variable->AsInteger(), part.position, part.value.number != 0));
}

} // namespace host
