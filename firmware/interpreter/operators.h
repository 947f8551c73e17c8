// The binary operators, shared by the evaluator and the compiled stream. Integers wrap; a float result of positive
// infinity is "Overflow", while negative infinity and NaN pass.
#pragma once

#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/value.h"

#include <cstdint>

namespace fw {

constexpr int PrecedenceOf(uint8_t token)
{
    return TokenRow(token).precedence;
}

inline double CheckedFloat(double result)
{
    if (result == __builtin_inf()) [[unlikely]]
        StandardError(Err::Overflow);
    return result;
}

inline double op_div(double a, double b)
{
    if (b == 0) [[unlikely]]
        error("Divide by zero");
    return CheckedFloat(a / b);
}

// The processor traps on the most negative integer divided by -1, so these two never divide by -1.
inline int64_t op_divint(int64_t a, int64_t b)
{
    if (b == 0) [[unlikely]]
        error("Divide by zero");
    return b == -1 ? -a : a / b;
}

inline int64_t op_mod(int64_t a, int64_t b)
{
    if (b == 0) [[unlikely]]
        error("Divide by zero");
    return b == -1 ? 0 : a % b;
}

inline int64_t op_shiftleft(int64_t a, int64_t count)
{
    return static_cast<uint64_t>(a) << (count & 63);
}
inline int64_t op_shiftright(int64_t a, int64_t count)
{
    return static_cast<uint64_t>(a) >> (count & 63);
}

Value op_exp(int64_t base, int64_t exponent); // a float for a negative exponent

// Everything but two integers or two floats: converts as the operator's row asks, or raises the error.
Value ApplyToMixed(Operator op, Value left, Value right);

[[gnu::always_inline]] inline Value ApplyToIntegers(Operator op, int64_t a, int64_t b)
{
    switch (op) {
    case Operator::Add: return Value::Integer(a + b);
    case Operator::Subtract: return Value::Integer(a - b);
    case Operator::Power: return op_exp(a, b);
    case Operator::Multiply: return Value::Integer(a * b);
    case Operator::Divide: return Value::Float(op_div(static_cast<double>(a), static_cast<double>(b)));
    case Operator::DivideInteger: return Value::Integer(op_divint(a, b));
    case Operator::Mod: return Value::Integer(op_mod(a, b));
    case Operator::ShiftLeft: return Value::Integer(op_shiftleft(a, b));
    case Operator::ShiftRight: return Value::Integer(op_shiftright(a, b));
    case Operator::NotEqual: return Value::Integer(a != b);
    case Operator::GreaterOrEqual: return Value::Integer(a >= b);
    case Operator::LessOrEqual: return Value::Integer(a <= b);
    case Operator::Less: return Value::Integer(a < b);
    case Operator::Greater: return Value::Integer(a > b);
    case Operator::Equal: return Value::Integer(a == b);
    case Operator::And: return Value::Integer(a & b);
    case Operator::Or: return Value::Integer(a | b);
    case Operator::Xor: return Value::Integer(a ^ b);
    default: error("Syntax error"); // NOT and INV between two operands
    }
}

// Floats compare by the sign of their difference, so where that is NaN they count as equal.
[[gnu::always_inline]] inline Value ApplyToFloats(Operator op, double a, double b)
{
    switch (op) {
    case Operator::Add: return Value::Float(CheckedFloat(a + b));
    case Operator::Subtract: return Value::Float(CheckedFloat(a - b));
    case Operator::Power: return Value::Float(CheckedFloat(__builtin_pow(a, b)));
    case Operator::Multiply: return Value::Float(CheckedFloat(a * b));
    case Operator::Divide: return Value::Float(op_div(a, b));
    case Operator::NotEqual: return Value::Integer(a < b || a > b);
    case Operator::GreaterOrEqual: return Value::Integer(!(a < b));
    case Operator::LessOrEqual: return Value::Integer(!(a > b));
    case Operator::Less: return Value::Integer(a < b);
    case Operator::Greater: return Value::Integer(a > b);
    case Operator::Equal: return Value::Integer(!(a < b || a > b));
    default: return ApplyToMixed(op, Value::Float(a), Value::Float(b));
    }
}

[[gnu::always_inline]] inline Value ApplyOperator(Operator op, Value left, Value right)
{
    const int common_type = left.type & right.type;
    if (common_type == kTypeInteger)
        return ApplyToIntegers(op, left.i, right.i);
    if (common_type == kTypeFloat)
        return ApplyToFloats(op, left.f, right.f);
    if ((left.type | right.type) == kTypeNumber && (TokenRow(TokenOf(op)).type & kTypeFloat)) // integer and float
        return ApplyToFloats(op, left.AsFloat(), right.AsFloat());
    return ApplyToMixed(op, left, right);
}

} // namespace fw
