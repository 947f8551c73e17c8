// How the handler of a built-in function gets its arguments and hands back its result.
#pragma once

#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/text.h"
#include "firmware/interpreter/value.h"

#pragma GCC visibility push(hidden)

namespace fw {

// The text between the function's brackets. It keeps its value while the handler evaluates other functions.
extern Text ep;

// Evaluating anything overwrites it, so a handler sets it last, through one of the routines below. Its type must be
// one that the function's row in keywords/functions.inc allows.
extern Value function_result;

inline void ReturnValue(Value value)
{
    function_result = value;
}
inline void ReturnInteger(int64_t number)
{
    function_result = Value::Integer(number);
}
inline void ReturnFloat(double number)
{
    function_result = Value::Float(number);
}

// Copies the characters; "String too long" beyond 255.
inline void ReturnString(std::string_view characters)
{
    function_result = Value::String(TempString(characters));
}

// For a string that was built in temporary memory (GetTempStrMemory) and needs no copy.
inline void ReturnTempString(const uint8_t* string)
{
    function_result = Value::String(string);
}

} // namespace fw

#pragma GCC visibility pop
