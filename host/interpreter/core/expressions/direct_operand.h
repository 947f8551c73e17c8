// Most operands are a literal number or a variable that holds a number. A node reads those itself, without a call.
#pragma once

#include "host/interpreter/core/expressions/expression.h"
#include "host/interpreter/core/variables/scopes.h"

namespace host {

// An array's index also reads a variable plus or minus a whole number itself. An operator's operands do not: the
// extra test would cost the other expressions more than it saves.
template <bool kReadsShifted>
class BasicDirectOperand {
public:
    BasicDirectOperand() = default;
    explicit BasicDirectOperand(const Expression& node)
        : constant_(node.Constant()), variable_(node.ScalarVariable()), shifted_(node.Shifted())
    {
    }

    // What `node`, the one this was made of, gives.
    Operand Evaluate(const Expression& node, std::u16string& text) const
    {
        if (constant_)
            return *constant_;
        if (variable_) {
            if (const Variable* variable = FindVariable(*variable_); variable && !variable->value.IsString()) {
                return variable->value.IsInteger() ? Operand::Integer(variable->value.integer)
                                                   : Operand::Float(variable->value.number);
            }
        } else if (kReadsShifted && shifted_) {
            if (const Variable* variable = FindVariable(*shifted_->variable); variable && !variable->value.IsString())
                return shifted_->Apply(variable->value);
        }
        return node.Evaluate(text);
    }

private:
    const Operand* constant_ = nullptr;
    const Symbol* variable_ = nullptr;
    const ShiftedScalar* shifted_ = nullptr;
};

using DirectOperand = BasicDirectOperand<false>;
using IndexOperand = BasicDirectOperand<true>;

// An element of a one-dimensional array whose index is a scalar variable, as in a%(i%).
struct ElementOfVariable {
    const Symbol* array;
    const Symbol* index;

    // The number that the element holds, where the array and the index variable exist, the index is a number within
    // the array's one dimension and the element exists and holds a number; false for the rest, which the node reads.
    // Reading it runs no code and raises no error. Out of line, as the operators' nodes of every shape call it.
    [[gnu::noinline]] bool TryRead(Operand& value) const;
};

// What an operand is, as the tree was built: a node of any kind, a scalar variable, a whole literal, another literal
// number or an element of a variable's index. An operator's node is made for the shapes of its two operands, so that
// it reads a variable, a literal or an element itself and tests nothing at run time to learn which of them it has.
enum class Shape { Any, Variable, Whole, Number, Element };

inline Shape ShapeOf(const Expression& node)
{
    if (const Operand* constant = node.Constant())
        return constant->IsInteger() ? Shape::Whole : Shape::Number;
    if (node.ScalarVariable())
        return Shape::Variable;
    return node.ElementRead() ? Shape::Element : Shape::Any;
}

// An operand read the way its shape allows. It does not own the node.
template <Shape kShape>
class ShapedOperand {
public:
    ShapedOperand() = default;
    explicit ShapedOperand(const Expression& node) : node_(&node)
    {
        if constexpr (kShape == Shape::Variable)
            symbol_ = node.ScalarVariable();
        else if constexpr (kShape == Shape::Whole)
            whole_ = node.Constant()->integer;
        else if constexpr (kShape == Shape::Number)
            number_ = *node.Constant();
        else if constexpr (kShape == Shape::Element)
            element_ = node.ElementRead();
    }

    // The number that a literal, or a variable that exists and holds a number, gives; false for the rest, which only
    // the node reads as it should. Reading it can run no code and raise no error.
    [[gnu::always_inline]] bool TryRead(Operand& value) const
    {
        if constexpr (kShape == Shape::Whole) {
            value = Operand::Integer(whole_);
        } else if constexpr (kShape == Shape::Number) {
            value = number_;
        } else if constexpr (kShape == Shape::Variable) {
            const Variable* variable = FindVariable(*symbol_);
            if (!variable || variable->value.IsString()) [[unlikely]]
                return false;
            value = variable->value.IsInteger() ? Operand::Integer(variable->value.integer)
                                                : Operand::Float(variable->value.number);
        } else if constexpr (kShape == Shape::Element) {
            return element_->TryRead(value);
        } else {
            return false;
        }
        return true;
    }

    [[gnu::always_inline]] Operand Evaluate(std::u16string& text) const
    {
        if constexpr (kShape == Shape::Whole) {
            return Operand::Integer(whole_);
        } else if constexpr (kShape == Shape::Number) {
            return number_;
        } else if constexpr (kShape == Shape::Variable) {
            // A variable that has not been made, or holds a string, is the node's to read.
            if (const Variable* variable = FindVariable(*symbol_); variable && !variable->value.IsString()) [[likely]]
                return variable->value.IsInteger() ? Operand::Integer(variable->value.integer)
                                                   : Operand::Float(variable->value.number);
            return node_->Evaluate(text);
        } else if constexpr (kShape == Shape::Element) {
            if (Operand value; element_->TryRead(value)) [[likely]]
                return value;
            return node_->Evaluate(text);
        } else {
            return node_->Evaluate(text);
        }
    }

private:
    const Expression* node_ = nullptr;
    const Symbol* symbol_ = nullptr;
    int64_t whole_ = 0;
    Operand number_ = Operand::Float(0);
    const ElementOfVariable* element_ = nullptr;
};

// What the arithmetic operators do with two numbers, as their nodes and an assignment to their left operand work them
// out. Exact integers stay exact, and wrap, under + - and *.
[[gnu::always_inline]] inline Operand Add(Operand a, Operand b)
{
    if (a.IsInteger() && b.IsInteger())
        return Operand::Integer(WrappingAdd(a.integer, b.integer));
    return Operand::Float(a.AsNumber() + b.AsNumber());
}

[[gnu::always_inline]] inline Operand Subtract(Operand a, Operand b)
{
    if (a.IsInteger() && b.IsInteger())
        return Operand::Integer(WrappingSubtract(a.integer, b.integer));
    return Operand::Float(a.AsNumber() - b.AsNumber());
}

[[gnu::always_inline]] inline Operand Multiply(Operand a, Operand b)
{
    if (a.IsInteger() && b.IsInteger())
        return Operand::Integer(WrappingMultiply(a.integer, b.integer));
    return Operand::Float(a.AsNumber() * b.AsNumber());
}

inline constexpr std::string_view kDivideByZero = "Divide by zero";

[[gnu::always_inline]] inline Operand Divide(Operand a, Operand b)
{
    const double divisor = b.AsNumber();
    return divisor == 0 ? Operand::Failure(kDivideByZero) : Operand::Float(a.AsNumber() / divisor);
}

template <int64_t (*Division)(int64_t, int64_t)>
[[gnu::always_inline]] inline Operand DivideWhole(Operand a, Operand b)
{
    const int64_t divisor = b.AsInteger();
    return divisor == 0 ? Operand::Failure(kDivideByZero) : Operand::Integer(Division(a.AsInteger(), divisor));
}

// Calls Make<kShape>() with the shape of the node.
template <class Maker>
decltype(auto) WithShapeOf(const Expression& node, Maker&& make)
{
    switch (ShapeOf(node)) {
    case Shape::Variable:
        return make.template operator()<Shape::Variable>();
    case Shape::Whole:
        return make.template operator()<Shape::Whole>();
    case Shape::Number:
        return make.template operator()<Shape::Number>();
    case Shape::Element:
        return make.template operator()<Shape::Element>();
    case Shape::Any:
        break;
    }
    return make.template operator()<Shape::Any>();
}

} // namespace host
