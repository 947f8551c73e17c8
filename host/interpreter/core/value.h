// The record in which values travel between the evaluator, the functions and the statements.
#pragma once

#include "host/interpreter/core/integers.h"

#include <string>
#include <string_view>

namespace host {

enum class ValueType : uint8_t { Float, Integer, String };

// Change it only through the setters below, which keep the fields in step.
struct InterpValue {
    ValueType type = ValueType::Float;
    double number = 0;   // of any number, an integer too; 0 for a string
    int64_t integer = 0; // only of an exact integer
    std::u16string text; // only of a string: 16-bit units of any value, with no limit of 255

    bool IsString() const { return type == ValueType::String; }
    bool IsInteger() const { return type == ValueType::Integer; }
};

inline void SetValueFloat(InterpValue& value, double x)
{
    value.type = ValueType::Float;
    value.number = x;
}

inline void SetValueInteger(InterpValue& value, int64_t n)
{
    value.type = ValueType::Integer;
    value.integer = n;
    value.number = static_cast<double>(n);
}

inline void SetValueString(InterpValue& value, std::u16string_view text)
{
    value.type = ValueType::String;
    value.number = 0;
    value.text.assign(text);
}

void SetValueString(InterpValue& value, std::string_view utf8);

InterpValue FloatValue(double x);
InterpValue IntegerValue(int64_t n);
InterpValue StringValue(std::u16string_view text);

// The exact integer, or else the number rounded with halves away from zero.
inline int64_t ValueToInteger(const InterpValue& value)
{
    return value.IsInteger() ? value.integer : RoundHalfAway(value.number);
}

inline constexpr std::string_view kExpectedNumber = "Expected a number";
inline constexpr std::string_view kExpectedString = "Expected a string";
inline constexpr std::string_view kCannotCompare = "Cannot compare a string with a number";

// False, with an error raised, for a value of the other kind.
[[nodiscard]] bool ExpectNumberValue(const InterpValue& value);
[[nodiscard]] bool ExpectStringValue(const InterpValue& value);

// -1, 0 or 1, as CASE compares: numbers as doubles, strings by their units.
int CompareValues(const InterpValue& a, const InterpValue& b);

} // namespace host
