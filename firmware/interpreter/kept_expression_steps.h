// What the kept forms of expressions and the named forms that statements keep share: the marks that a kept form's
// `default_type` carries for the way that it runs, and the steps that work out integers and floats on their bits as
// the operators' functions do. For kept_expressions.cpp and named_forms.cpp alone.
#pragma once

#include "firmware/interpreter/kept_expressions.h"
#include "firmware/interpreter/operators.h"

#include <cstdint>

#pragma GCC visibility push(hidden)

namespace fw::kept_expressions {

// Kept in `default_type` by a form with elements, so that the test that passes a plain form through sends such a form
// to its own path.
constexpr uint8_t kWithElements = 0x40;
// Kept there too by a form whose operands are all integers and whose operators all give an integer from two, which
// then runs on the integers' bits alone: what ApplyOperator does with two integers, without looking at their types.
constexpr uint8_t kIntegers = 0x20;
// And by one whose operands are all floats and whose operators are + - * and /, which give a float from two.
constexpr uint8_t kFloats = 0x10;
// And by one whose steps each take operands of types known when its variables were found (StepTypes), which then
// runs on their bits alone, each step converting an integer beside a float as the operator converts it.
constexpr uint8_t kTyped = 0x80;
constexpr uint8_t kFormMarks = kWithElements | kIntegers | kFloats | kTyped;

// Whether an operator gives an integer from two: all but ^, which gives a float for a negative exponent, and /.
constexpr bool GivesIntegers(uint8_t token)
{
    return token != TokenOf(Operator::Power) && token != TokenOf(Operator::Divide);
}

[[gnu::always_inline]] inline int64_t IntegerOperand(const Step& step)
{
    return step.offset == kNumber ? step.number : *step.data;
}

[[gnu::always_inline]] inline int64_t ApplyIntegers(uint8_t token, int64_t left, int64_t right)
{
    return ApplyToIntegers(static_cast<Operator>(token), left, right).i;
}

// An operand of a form of floats, as ApplyOperator converts an integer beside a float.
[[gnu::always_inline]] inline double AsDouble(Value value)
{
    return value.type == kTypeFloat ? value.f : static_cast<double>(value.i);
}

// One of + - * and / applied to two floats, as ApplyToFloats applies it, without its tests for the others.
[[gnu::always_inline]] inline double FloatStep(uint8_t token, double a, double b)
{
    switch (static_cast<Operator>(token)) {
    case Operator::Add: return CheckedFloat(a + b);
    case Operator::Subtract: return CheckedFloat(a - b);
    case Operator::Multiply: return CheckedFloat(a * b);
    default: return op_div(a, b);
    }
}

} // namespace fw::kept_expressions

#pragma GCC visibility pop
