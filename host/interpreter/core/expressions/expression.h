// The tree that an expression is parsed into.
#pragma once

#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/variables/sim_var.h"

#include <memory>

namespace host {

struct CallArgument;
class Expression;
struct ElementOfVariable;
struct Symbol;

// What a node gives. It fits two registers, because a string's text travels apart from it.
struct Operand {
    union {
        double number;
        int64_t integer;
    };
    ValueType type;

    static Operand Float(double x) { return {.number = x, .type = ValueType::Float}; }
    static Operand Integer(int64_t n) { return {.integer = n, .type = ValueType::Integer}; }
    static Operand String() { return {.number = 0, .type = ValueType::String}; }

    // Raises the error. The value is only something to return.
    static Operand Failure(std::string_view message)
    {
        SetInterpreterError(message);
        return Float(0);
    }

    bool IsString() const { return type == ValueType::String; }
    bool IsInteger() const { return type == ValueType::Integer; }
    double AsNumber() const { return IsInteger() ? static_cast<double>(integer) : number; }
    int64_t AsInteger() const { return IsInteger() ? integer : RoundHalfAway(number); }
};

inline Operand OperandOf(const SimVar& variable, std::u16string& text)
{
    if (variable.IsInteger())
        return Operand::Integer(variable.integer);
    if (!variable.IsString())
        return Operand::Float(variable.number);
    text = variable.text;
    return Operand::String();
}

// Takes the text out of the value.
inline Operand OperandOf(InterpValue& value, std::u16string& text)
{
    if (value.IsInteger())
        return Operand::Integer(value.integer);
    if (!value.IsString())
        return Operand::Float(value.number);
    text = std::move(value.text);
    return Operand::String();
}

// A scalar variable plus or minus a whole literal, as in a(i% + 1): what the node gives when the variable holds a
// number. Taking away k is adding -k, as integers that wrap and as doubles alike.
struct ShiftedScalar {
    const Symbol* variable;
    int64_t integer_offset;
    double number_offset;

    Operand Apply(const SimVar& value) const
    {
        return value.IsInteger() ? Operand::Integer(WrappingAdd(value.integer, integer_offset))
                                 : Operand::Float(value.number + number_offset);
    }
};

// An arithmetic operator's operands and what it does with two numbers, as in n% + 1 or a!(i%) * 2. An assignment of it
// to its left operand, a variable or an element, works it out itself.
struct OperatorParts {
    const Expression* left = nullptr; // none where the node is no such operator
    const Expression* right = nullptr;
    Operand (*operation)(Operand, Operand) = nullptr;
};

// Evaluation goes on after an error, since only the first counts; but a node with an effect must then do nothing.
class Expression {
public:
    virtual ~Expression() = default;

    // A string result is put in `text`, which any node may use as scratch space.
    virtual Operand Evaluate(std::u16string& text) const = 0;

    // As an argument that stands alone. A variable then also records where it came from.
    virtual void EvaluateArgument(CallArgument& argument) const;

    // Asked once, by the nodes above: what a literal number always gives, or the scalar variable that a bare name
    // reads. Those nodes read such operands themselves, which saves a call for most of them.
    virtual const Operand* Constant() const { return nullptr; }
    virtual const Symbol* ScalarVariable() const { return nullptr; }
    virtual const ShiftedScalar* Shifted() const { return nullptr; }
    virtual OperatorParts ArithmeticParts() const { return {}; }
    virtual const ElementOfVariable* ElementRead() const { return nullptr; }

    // The text of a string literal, which a comparison reads in place.
    virtual const std::u16string* StringConstant() const { return nullptr; }

    // Whether the value is always 1 or 0, as IsTrue tells, with the same effects: a comparison, and AND, OR or XOR of
    // two such.
    virtual bool GivesTruth() const { return false; }

    // As the condition of an IF or a loop: whether the value is a number other than 0, a string raising "Expected a
    // number". False after an error. Out of line, so that a statement that tests a condition keeps no scratch text
    // and no registers for the general way in its own frame.
    virtual bool IsTrue() const;

    void EvaluateInto(InterpValue& value) const
    {
        const Operand result = Evaluate(value.text);
        value.type = result.type;
        value.number = result.AsNumber();
        if (result.IsInteger())
            value.integer = result.integer;
    }
};

using ExpressionPtr = std::unique_ptr<Expression>;

} // namespace host
