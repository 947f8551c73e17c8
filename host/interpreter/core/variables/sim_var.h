// The storage of one scalar variable or array element.
#pragma once

#include "host/interpreter/core/value.h"

namespace host {

struct SimVar {
    ValueType type = ValueType::Float;
    bool is_const = false;
    bool exists = false; // of an array element: it has been read or written
    union {
        double number = 0; // of a float
        int64_t integer;   // of an integer
    };
    std::u16string text; // of a string; the first element of an integer array keeps a long string's text here

    bool IsString() const { return type == ValueType::String; }
    bool IsInteger() const { return type == ValueType::Integer; }

    // 0 for a string.
    double AsNumber() const { return IsInteger() ? static_cast<double>(integer) : number; }
    int64_t AsInteger() const { return IsInteger() ? integer : RoundHalfAway(number); }

    // For a numeric variable, converting to its type. There are no checks.
    void SetNumber(double x)
    {
        if (IsInteger())
            integer = RoundHalfAway(x);
        else
            number = x;
    }

    void SetInteger(int64_t n)
    {
        if (IsInteger())
            integer = n;
        else
            number = static_cast<double>(n);
    }
};

inline constexpr std::string_view kCannotChangeConstant = "Cannot change a constant";

// The cases that need more than a copy: a constant, a string, a value of the other kind.
void AssignVariableSlowly(SimVar& variable, const InterpValue& value);

// Raises an error for a constant and for a value of the wrong kind. An integer variable takes the rounded value.
inline void AssignVariable(SimVar& variable, const InterpValue& value)
{
    if (variable.is_const || variable.type != value.type || value.IsString()) [[unlikely]]
        return AssignVariableSlowly(variable, value);
    if (value.IsInteger())
        variable.integer = value.integer;
    else
        variable.number = value.number;
}

// A number, of a variable or an operand, as the value it gives.
template <class Number>
[[gnu::always_inline]] inline void SetValueNumber(InterpValue& value, const Number& number)
{
    if (number.IsInteger())
        SetValueInteger(value, number.integer);
    else
        SetValueFloat(value, number.number);
}

inline void LoadVariableValue(const SimVar& variable, InterpValue& value)
{
    if (variable.IsInteger())
        SetValueInteger(value, variable.integer);
    else if (!variable.IsString())
        SetValueFloat(value, variable.number);
    else
        SetValueString(value, std::u16string_view(variable.text));
}

} // namespace host
