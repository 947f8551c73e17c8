#include "host/interpreter/core/expressions/operators.h"

#include "host/interpreter/core/expressions/direct_operand.h"
#include "host/interpreter/core/run/calls.h"
#include "host/interpreter/core/run/execution.h"

#include <functional>
#include <type_traits>

namespace host {
namespace {

class NumberLiteral final : public Expression {
public:
    explicit NumberLiteral(Operand value) : value_(value) {}
    Operand Evaluate(std::u16string&) const override { return value_; }
    const Operand* Constant() const override { return &value_; }

private:
    Operand value_;
};

class StringLiteral final : public Expression {
public:
    explicit StringLiteral(std::u16string_view text) : text_(text) {}

    Operand Evaluate(std::u16string& text) const override
    {
        text = text_;
        return Operand::String();
    }

    const std::u16string* StringConstant() const override { return &text_; }

private:
    std::u16string text_;
};

class Failure final : public Expression {
public:
    Failure(std::string message, ExpressionPtr before) : message_(std::move(message)), before_(std::move(before)) {}

    Operand Evaluate(std::u16string& text) const override
    {
        if (before_)
            before_->Evaluate(text);
        return Operand::Failure(message_);
    }

private:
    std::string message_;
    ExpressionPtr before_;
};

// ---- What the operators do with two numbers. Exact integers stay exact, and wrap, under + - and *. Each is inline in
// the nodes, which are made for their operands' shapes; those that an assignment to the left operand works out itself
// are in direct_operand.h.

Operand Power(Operand a, Operand b)
{
    const double power = std::pow(a.AsNumber(), b.AsNumber());
    return power == a.AsNumber() ? a : Operand::Float(power);
}

template <class Bitwise>
[[gnu::always_inline]] inline Operand CombineBits(Operand a, Operand b)
{
    return Operand::Integer(Bitwise()(a.AsInteger(), b.AsInteger()));
}

template <bool kLeft>
Operand Shift(Operand a, Operand b)
{
    const int64_t count = b.AsInteger();
    if (count < 0 || count > 63)
        return Operand::Failure("Shift count must be 0 to 63");
    return Operand::Integer(kLeft ? a.AsInteger() << count : a.AsInteger() >> count);
}

// ---- And with one

Operand Negate(Operand a)
{
    return a.IsInteger() ? Operand::Integer(WrappingNegate(a.integer)) : Operand::Float(-a.number);
}

Operand Keep(Operand a)
{
    return a;
}

Operand Invert(Operand a)
{
    return Operand::Integer(~a.AsInteger());
}

Operand LogicalNot(Operand a)
{
    return Operand::Integer(a.AsNumber() == 0);
}

// ---- The nodes

// As an argument, what Expression::EvaluateArgument does, the node's own Evaluate called directly.
template <class Node>
[[gnu::always_inline]] inline void EvaluateInPlace(const Node& node, CallArgument& argument)
{
    InterpValue& value = argument.value;
    const Operand result = node.Node::Evaluate(value.text);
    value.type = result.type;
    value.number = result.AsNumber();
    if (result.IsInteger())
        value.integer = result.integer;
}

// An operand of an operator, read the way its shape allows.
template <Shape kShape>
class Child {
public:
    explicit Child(ExpressionPtr node) : node_(std::move(node)), read_(*node_) {}
    [[gnu::always_inline]] Operand Evaluate(std::u16string& text) const { return read_.Evaluate(text); }
    [[gnu::always_inline]] bool TryRead(Operand& value) const { return read_.TryRead(value); }
    const Expression& Node() const { return *node_; }

private:
    ExpressionPtr node_;
    ShapedOperand<kShape> read_;
};

// The operand of a prefix operator, which is tested for a literal or a variable as it is read.
class PrefixChild {
public:
    explicit PrefixChild(ExpressionPtr node) : node_(std::move(node)), direct_(*node_) {}
    Operand Evaluate(std::u16string& text) const { return direct_.Evaluate(*node_, text); }

private:
    ExpressionPtr node_;
    DirectOperand direct_;
};

template <Operand (*Operation)(Operand)>
class Prefix final : public Expression {
public:
    explicit Prefix(ExpressionPtr operand) : operand_(std::move(operand)) {}

    Operand Evaluate(std::u16string& text) const override
    {
        const Operand a = operand_.Evaluate(text);
        return a.IsString() ? Operand::Failure(kExpectedNumber) : Operation(a);
    }

private:
    PrefixChild operand_;
};

template <Shape kLeft, Shape kRight>
class Binary : public Expression {
public:
    Binary(ExpressionPtr left, ExpressionPtr right) : left_(std::move(left)), right_(std::move(right)) {}

protected:
    Child<kLeft> left_;
    Child<kRight> right_;
};

// name + k and name - k, with k a whole literal, which the node above can read itself.
ShiftedScalar ShiftOf(const Expression& left, const Expression& right, bool subtracts)
{
    const Symbol* variable = left.ScalarVariable();
    const Operand* offset = right.Constant();
    if (!variable || !offset || !offset->IsInteger())
        return {};
    const int64_t k = offset->integer;
    return {variable, subtracts ? WrappingNegate(k) : k, subtracts ? -static_cast<double>(k) : static_cast<double>(k)};
}

template <bool kSubtracts, Shape kLeft, Shape kRight>
class Sum : public Binary<kLeft, kRight> {
public:
    Sum(ExpressionPtr left, ExpressionPtr right)
        : Binary<kLeft, kRight>(std::move(left), std::move(right)),
          shifted_(ShiftOf(this->left_.Node(), this->right_.Node(), kSubtracts))
    {
    }

    const ShiftedScalar* Shifted() const override { return shifted_.variable ? &shifted_ : nullptr; }

private:
    ShiftedScalar shifted_;
};

template <Operand (*Operation)(Operand, Operand), Shape kLeft, Shape kRight, class Base = Binary<kLeft, kRight>>
class Arithmetic final : public Base {
public:
    using Base::Base;

    OperatorParts ArithmeticParts() const override { return {&this->left_.Node(), &this->right_.Node(), Operation}; }

    Operand Evaluate(std::u16string& text) const override
    {
        const Operand a = this->left_.Evaluate(text);
        const Operand b = this->right_.Evaluate(text);
        return a.IsString() || b.IsString() ? Operand::Failure(kExpectedNumber) : Operation(a, b);
    }

    void EvaluateArgument(CallArgument& argument) const override { EvaluateInPlace(*this, argument); }
};

template <Shape kLeft, Shape kRight>
class Plus final : public Sum<false, kLeft, kRight> {
public:
    using Sum<false, kLeft, kRight>::Sum;

    Operand Evaluate(std::u16string& text) const override
    {
        const Operand a = this->left_.Evaluate(text);
        if (a.IsString())
            return AppendRight(text);
        const Operand b = this->right_.Evaluate(text);
        return b.IsString() ? Operand::Failure(kExpectedNumber) : Add(a, b);
    }

    void EvaluateArgument(CallArgument& argument) const override { EvaluateInPlace(*this, argument); }

    // Of numbers: a string on the left is appended to, which an assignment leaves to this node.
    OperatorParts ArithmeticParts() const override { return {&this->left_.Node(), &this->right_.Node(), Add}; }

private:
    [[gnu::noinline]] Operand AppendRight(std::u16string& text) const
    {
        std::u16string tail;
        if (Require(this->right_.Evaluate(tail).IsString(), kExpectedString) &&
            CheckAllocation(text.size() + tail.size(), sizeof(char16_t)))
            text += tail;
        return Operand::String();
    }
};

// `Holds` is applied to the order of the operands and 0. NaN is in no order with anything, and so counts as equal.
template <class Holds, Shape kLeft, Shape kRight>
class Comparison final : public Binary<kLeft, kRight> {
public:
    using Binary<kLeft, kRight>::Binary;

    Operand Evaluate(std::u16string& text) const override
    {
        const Operand a = this->left_.Evaluate(text);
        if (a.IsString())
            return CompareWithRight(text);
        const Operand b = this->right_.Evaluate(text);
        if (b.IsString())
            return Operand::Failure(kCannotCompare);
        return Operand::Integer(Order(a, b));
    }

    bool GivesTruth() const override { return true; }

    // Two operands that are read in place need no scratch text and give no string.
    bool IsTrue() const override
    {
        if constexpr (kLeft != Shape::Any && kRight != Shape::Any) {
            Operand a;
            Operand b;
            if (this->left_.TryRead(a) && this->right_.TryRead(b)) [[likely]]
                return Order(a, b) && !ErrorPending();
        }
        return IsTrueGenerally();
    }

private:
    // Of two numbers.
    [[gnu::always_inline]] static bool Order(Operand a, Operand b)
    {
        if (a.IsInteger() && b.IsInteger())
            return Holds()(a.integer, b.integer);
        const int order = (a.AsNumber() > b.AsNumber()) - (a.AsNumber() < b.AsNumber());
        return Holds()(order, 0);
    }

    // Out of line, so that the test in place keeps no registers for it.
    [[gnu::noinline]] bool IsTrueGenerally() const
    {
        std::u16string text;
        const Operand value = Comparison::Evaluate(text);
        return (value.IsInteger() ? value.integer != 0 : value.number != 0) && !ErrorPending();
    }

    [[gnu::noinline]] Operand CompareWithRight(const std::u16string& text) const
    {
        std::u16string other;
        if (!this->right_.Evaluate(other).IsString())
            return Operand::Failure(kCannotCompare);
        return Operand::Integer(Holds()(text.compare(other), 0));
    }
};

// A comparison with a string literal, as in IF s$ = "on": neither the literal nor a variable on the other side is
// copied. A literal has no effects, so reading the variable in place gives what evaluating it first would.
template <class Holds>
class LiteralComparison final : public Binary<Shape::Any, Shape::Any> {
public:
    LiteralComparison(ExpressionPtr left, ExpressionPtr right)
        : Binary(std::move(left), std::move(right)),
          literal_is_left_(!right_.Node().StringConstant()),
          literal_(*(literal_is_left_ ? left_ : right_).Node().StringConstant()),
          other_((literal_is_left_ ? right_ : left_).Node()),
          variable_(other_.ScalarVariable())
    {
    }

    Operand Evaluate(std::u16string& text) const override
    {
        const std::u16string* other = nullptr;
        if (const Variable* variable = variable_ ? FindVariable(*variable_) : nullptr; variable && variable->value.IsString())
            other = &variable->value.text;
        else if (other_.Evaluate(text).IsString())
            other = &text;
        else
            return Operand::Failure(kCannotCompare);
        return Operand::Integer(Holds()(Order(*other), 0));
    }

    bool GivesTruth() const override { return true; }

    // A string variable on the other side needs no scratch text and gives no value to test.
    bool IsTrue() const override
    {
        const Variable* variable = variable_ ? FindVariable(*variable_) : nullptr;
        if (variable && variable->value.IsString()) [[likely]]
            return Holds()(Order(variable->value.text), 0) && !ErrorPending();
        return IsTrueGenerally();
    }

private:
    static constexpr bool kTellsEquality =
        std::is_same_v<Holds, std::equal_to<>> || std::is_same_v<Holds, std::not_equal_to<>>;

    // The order of the other side and the literal, as the operator reads them: -1, 0 or 1. Equality needs only to know
    // whether the two are the same.
    [[gnu::always_inline]] int Order(const std::u16string& other) const
    {
        if constexpr (kTellsEquality) {
            return other == literal_ ? 0 : 1;
        } else {
            const int order = other.compare(literal_);
            const int sign = (order > 0) - (order < 0);
            return literal_is_left_ ? -sign : sign;
        }
    }

    [[gnu::noinline]] bool IsTrueGenerally() const
    {
        std::u16string text;
        const Operand value = LiteralComparison::Evaluate(text);
        return (value.IsInteger() ? value.integer != 0 : value.number != 0) && !ErrorPending();
    }

    bool literal_is_left_;
    const std::u16string& literal_;
    const Expression& other_;
    const Symbol* variable_;
};

template <class Node, class... Children>
ExpressionPtr Make(Children... children)
{
    return std::make_unique<Node>(std::move(children)...);
}

// The node of the operator made for the shapes of its operands. With nothing kept for the program's places, every
// operator reads its operands as nodes of any kind, so that the tests' runs with and without compare the two ways.
template <template <Shape, Shape> class Node, Shape kLeft, bool kTakesElements>
ExpressionPtr MakeForRight(ExpressionPtr left, ExpressionPtr right, Shape shape)
{
    switch (shape) {
    case Shape::Variable:
        return Make<Node<kLeft, Shape::Variable>>(std::move(left), std::move(right));
    case Shape::Whole:
        return Make<Node<kLeft, Shape::Whole>>(std::move(left), std::move(right));
    case Shape::Number:
        return Make<Node<kLeft, Shape::Number>>(std::move(left), std::move(right));
    case Shape::Element:
        if constexpr (kTakesElements)
            return Make<Node<kLeft, Shape::Element>>(std::move(left), std::move(right));
        break;
    case Shape::Any:
        break;
    }
    return Make<Node<kLeft, Shape::Any>>(std::move(left), std::move(right));
}

// Only the comparisons read an element in place: the nodes of every operator for every pair of shapes with elements
// would make a body of code so large that the compiler inlines less in all of them.
template <bool kTakesElements>
Shape OperandShapeOf(const Expression& node)
{
    const Shape shape = ShapeOf(node);
    return !kTakesElements && shape == Shape::Element ? Shape::Any : shape;
}

template <template <Shape, Shape> class Node, bool kTakesElements = false>
ExpressionPtr MakeShaped(ExpressionPtr left, ExpressionPtr right)
{
    if (KeptFactsOff())
        return Make<Node<Shape::Any, Shape::Any>>(std::move(left), std::move(right));
    const Shape right_shape = OperandShapeOf<kTakesElements>(*right);
    switch (OperandShapeOf<kTakesElements>(*left)) {
    case Shape::Variable:
        return MakeForRight<Node, Shape::Variable, kTakesElements>(std::move(left), std::move(right), right_shape);
    case Shape::Whole:
        return MakeForRight<Node, Shape::Whole, kTakesElements>(std::move(left), std::move(right), right_shape);
    case Shape::Number:
        return MakeForRight<Node, Shape::Number, kTakesElements>(std::move(left), std::move(right), right_shape);
    case Shape::Element:
        if constexpr (kTakesElements)
            return MakeForRight<Node, Shape::Element, kTakesElements>(std::move(left), std::move(right), right_shape);
        break;
    case Shape::Any:
        break;
    }
    return MakeForRight<Node, Shape::Any, kTakesElements>(std::move(left), std::move(right), right_shape);
}

template <Operand (*Operation)(Operand, Operand)>
struct ArithmeticOf {
    template <Shape kLeft, Shape kRight>
    using Node = Arithmetic<Operation, kLeft, kRight>;
};

template <Shape kLeft, Shape kRight>
using Minus = Arithmetic<Subtract, kLeft, kRight, Sum<true, kLeft, kRight>>;

template <class Holds>
struct ComparisonOf {
    template <Shape kLeft, Shape kRight>
    using Node = Comparison<Holds, kLeft, kRight>;
};

template <class Holds>
ExpressionPtr MakeComparison(ExpressionPtr left, ExpressionPtr right)
{
    if (left->StringConstant() || right->StringConstant())
        return Make<LiteralComparison<Holds>>(std::move(left), std::move(right));
    return MakeShaped<ComparisonOf<Holds>::template Node, true>(std::move(left), std::move(right));
}

template <Operand (*Operation)(Operand, Operand)>
ExpressionPtr MakeArithmetic(ExpressionPtr left, ExpressionPtr right)
{
    return MakeShaped<ArithmeticOf<Operation>::template Node>(std::move(left), std::move(right));
}

// AND, OR or XOR of two comparisons. Each gives 1 or 0, so that as a condition the two comparisons' own tests, combined
// as the bits are, tell what the value tells: both are made, the left first, as working out the value makes them, and
// neither needs a scratch text.
template <class Bitwise>
class TruthsCombined final : public Binary<Shape::Any, Shape::Any> {
public:
    using Binary::Binary;

    OperatorParts ArithmeticParts() const override { return {&left_.Node(), &right_.Node(), CombineBits<Bitwise>}; }

    bool GivesTruth() const override { return true; }

    Operand Evaluate(std::u16string& text) const override
    {
        const Operand a = left_.Evaluate(text);
        const Operand b = right_.Evaluate(text);
        return a.IsString() || b.IsString() ? Operand::Failure(kExpectedNumber) : CombineBits<Bitwise>(a, b);
    }

    void EvaluateArgument(CallArgument& argument) const override { EvaluateInPlace(*this, argument); }

    bool IsTrue() const override
    {
        const bool a = left_.Node().IsTrue();
        const bool b = right_.Node().IsTrue();
        return Bitwise()(a, b) && !ErrorPending();
    }
};

// With nothing kept for the program's places, the comparisons are combined as any other numbers are.
template <class Bitwise>
ExpressionPtr MakeCombination(ExpressionPtr left, ExpressionPtr right)
{
    if (!KeptFactsOff() && left->GivesTruth() && right->GivesTruth())
        return Make<TruthsCombined<Bitwise>>(std::move(left), std::move(right));
    return MakeArithmetic<CombineBits<Bitwise>>(std::move(left), std::move(right));
}

constexpr BinaryOperator kBinaryOperators[] = {
    {"OR", Precedence::Or, MakeCombination<std::bit_or<>>},
    {"XOR", Precedence::Or, MakeCombination<std::bit_xor<>>},
    {"AND", Precedence::And, MakeCombination<std::bit_and<>>},
    {"<=", Precedence::Comparison, MakeComparison<std::less_equal<>>},
    {">=", Precedence::Comparison, MakeComparison<std::greater_equal<>>},
    {"<>", Precedence::Comparison, MakeComparison<std::not_equal_to<>>},
    {"<", Precedence::Comparison, MakeComparison<std::less<>>},
    {">", Precedence::Comparison, MakeComparison<std::greater<>>},
    {"=", Precedence::Comparison, MakeComparison<std::equal_to<>>},
    {"<<", Precedence::Shift, MakeArithmetic<Shift<true>>},
    {">>", Precedence::Shift, MakeArithmetic<Shift<false>>},
    {"+", Precedence::Sum, MakeShaped<Plus>},
    {"-", Precedence::Sum, MakeShaped<Minus>},
    {"*", Precedence::Product, MakeArithmetic<Multiply>},
    {"/", Precedence::Product, MakeArithmetic<Divide>},
    {"\\", Precedence::Product, MakeArithmetic<DivideWhole<WrappingDivide>>},
    {"MOD", Precedence::Product, MakeArithmetic<DivideWhole<WrappingRemainder>>},
    {"^", Precedence::Power, MakeArithmetic<Power>},
};

// A sign before a literal number, as in -20, makes the literal that it gives, so that the nodes above read it in place
// as they read any other literal. Working it out then gives what working it out at each run would: it reads nothing
// and raises nothing.
template <Operand (*Operation)(Operand)>
ExpressionPtr MakeSign(ExpressionPtr operand)
{
    if (const Operand* constant = operand->Constant(); constant && !KeptFactsOff())
        return MakeNumberLiteral(Operation(*constant));
    return Make<Prefix<Operation>>(std::move(operand));
}

constexpr PrefixOperator kPrefixOperators[] = {
    {"NOT", Precedence::Not, Make<Prefix<LogicalNot>>},
    {"-", Precedence::Sign, MakeSign<Negate>},
    {"+", Precedence::Sign, MakeSign<Keep>},
    {"INV", Precedence::Sign, Make<Prefix<Invert>>},
};

} // namespace

std::span<const BinaryOperator> BinaryOperators()
{
    return kBinaryOperators;
}

std::span<const PrefixOperator> PrefixOperators()
{
    return kPrefixOperators;
}

ExpressionPtr MakeNumberLiteral(Operand value)
{
    return std::make_unique<NumberLiteral>(value);
}

ExpressionPtr MakeStringLiteral(std::u16string_view text)
{
    return std::make_unique<StringLiteral>(text);
}

ExpressionPtr MakeFailure(std::string message, ExpressionPtr before)
{
    return std::make_unique<Failure>(std::move(message), std::move(before));
}

} // namespace host
