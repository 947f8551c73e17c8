// The values of the language, their type codes, and the conversions between numbers.
#pragma once

#include "firmware/interpreter/errors.h"

#include <cstdint>

namespace fw {

// The same bits serve values, variable slots and the rows of the function table.
inline constexpr int kTypeAny = 0;
inline constexpr int kTypeFloat = 0x01;
inline constexpr int kTypeString = 0x02;
inline constexpr int kTypeInteger = 0x04;
inline constexpr int kTypeStruct = 0x80;
inline constexpr int kTypeNumber = kTypeFloat | kTypeInteger;
inline constexpr int kValueTypeMask = kTypeNumber | kTypeString | kTypeStruct;

// The type that a suffix ($, % or !) names, else 0.
constexpr int SuffixType(uint8_t c)
{
    return c == '%' ? kTypeInteger : c == '$' ? kTypeString : c == '!' ? kTypeFloat : 0;
}

// Rounds half away from zero; raises "Number too large" for NaN and outside the range.
inline int64_t FloatToInt64(double x)
{
    constexpr double kLargestWithFraction = 0x1p52 - 1;
    if (__builtin_fabs(x) <= kLargestWithFraction) [[likely]]
        return static_cast<int64_t>(x >= 0 ? x + 0.5 : x - 0.5);
    if (!(x >= -0x1p63 && x < 0x1p63))
        error("Number too large");
    return static_cast<int64_t>(x);
}

inline int32_t FloatToInt32(double x)
{
    if (!(x > -2147483648.5 && x < 2147483647.5))
        error("Number too large");
    return static_cast<int32_t>(x >= 0 ? x + 0.5 : x - 0.5);
}

// What an expression gives. Small enough to travel in two registers, so pass and return it by value.
struct Value {
    union {
        int64_t i;
        double f;
        const uint8_t* s; // a string (basic_string.h), or the storage of a structure (its TYPE: g_ExprStructType)
    };
    int64_t type; // 0, with the number 0, where a keyword stood in place of an operand; as wide as a register, so
                  // that making a value writes the whole of its second one

    static Value Integer(int64_t number) { return {.i = number, .type = kTypeInteger}; }
    static Value Float(double number) { return {.f = number, .type = kTypeFloat}; }
    static Value String(const uint8_t* string) { return {.s = string, .type = kTypeString}; }
    static Value Structure(const uint8_t* storage) { return {.s = storage, .type = kTypeStruct}; }

    bool IsInteger() const { return type == kTypeInteger; }
    bool IsFloat() const { return type == kTypeFloat; }
    bool IsString() const { return type == kTypeString; }
    bool IsNumber() const { return type & kTypeNumber; }

    // These convert between the two kinds of number, and raise "Expected a number" or "Expected a string".
    double AsFloat() const
    {
        RequireNumber();
        return IsFloat() ? f : static_cast<double>(i);
    }
    int64_t AsInteger() const
    {
        RequireNumber();
        return IsFloat() ? FloatToInt64(f) : i;
    }
    const uint8_t* AsString() const
    {
        if (!IsString())
            error("Expected a string");
        return s;
    }

    // As a condition: any number but 0, NaN included.
    bool IsTrue() const
    {
        RequireNumber();
        return IsFloat() ? f != 0 : i != 0;
    }

    void RequireNumber() const
    {
        if (type & (kTypeString | kTypeStruct))
            StandardError(Err::ExpectedNumber);
    }
};

} // namespace fw
