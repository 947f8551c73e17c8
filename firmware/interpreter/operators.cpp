/*
 * Handles the operand pairs that the inline operators pass on, and integer powers. ApplyToMixed
 * settles the types first: a string beside a non-string is an error, two strings go to
 * ApplyToStrings, and numbers are converted and handed back to the inline routines.
 */
#include "firmware/interpreter/operators.h"

#include "firmware/interpreter/basic_string.h"

#include <cmath>

namespace fw {

namespace {

Value ApplyToStrings(Operator op, const uint8_t* left, const uint8_t* right)
{
    if (op == Operator::Add) {
        uint8_t* const joined = TempString(StringView(left));
        Mstrcat(joined, right);
        return Value::String(joined);
    }
    if (op == Operator::Equal || op == Operator::NotEqual) { // as a flag is tested, with no order to work out
        // The first byte is the length, so strings of different length are told apart without
        // reading their text.
        const bool same = left[0] == right[0] && __builtin_memcmp(left + 1, right + 1, left[0]) == 0;
        return Value::Integer(same == (op == Operator::Equal));
    }
    return ApplyToIntegers(op, Mstrcmp(left, right), 0);
}

} // namespace

Value op_exp(int64_t base, int64_t exponent)
{
    if (exponent < 0)
        return Value::Float(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
    int64_t result = 1;
    // Squares the base for each bit of the exponent: 3^5 takes 3, skips 9, then takes 81, giving
    // 243.
    for (; exponent != 0; exponent >>= 1, base *= base) {
        if (exponent & 1)
            result *= base;
    }
    return Value::Integer(result);
}

Value ApplyToMixed(Operator op, Value left, Value right)
{
    if (left.IsString() != right.IsString())
        error("Incompatible types in expression");
    const int accepted = TokenRow(TokenOf(op)).type;
    if (left.IsString() && (accepted & kTypeString))
        return ApplyToStrings(op, left.s, right.s);
    if (!left.IsNumber() || right.type == kTypeStruct)
        error("Invalid operator");
    if (op == Operator::Not || op == Operator::Inv)
        error("Syntax error");

    if ((accepted & kTypeFloat) && (left.IsFloat() || right.IsFloat()))
        return ApplyToFloats(op, left.AsFloat(), right.AsFloat());
    // Converted in its own statement, because C++ leaves the order of argument evaluation open.
    const int64_t a = left.AsInteger();
    return ApplyToIntegers(op, a, right.AsInteger());
}

} // namespace fw
