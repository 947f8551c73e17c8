/*
 * Builds value records from plain C++ values, and checks or compares the kinds of finished ones. A
 * wrong kind raises an interpreter error and still returns a result.
 */
#include "host/interpreter/core/value.h"

#include "common/text/encoding.h"
#include "host/interpreter/core/errors.h"

namespace host {

void SetValueString(InterpValue& value, std::string_view utf8)
{
    SetValueString(value, common::ToUtf16(utf8));
}

InterpValue FloatValue(double x)
{
    return {.type = ValueType::Float, .number = x};
}

InterpValue IntegerValue(int64_t n)
{
    // The double is exact only up to 2^53; beyond that `integer` alone has the precise number.
    return {.type = ValueType::Integer, .number = static_cast<double>(n), .integer = n};
}

InterpValue StringValue(std::u16string_view text)
{
    return {.type = ValueType::String, .text = std::u16string(text)};
}

bool ExpectNumberValue(const InterpValue& value)
{
    return Require(!value.IsString(), kExpectedNumber);
}

bool ExpectStringValue(const InterpValue& value)
{
    return Require(value.IsString(), kExpectedString);
}

int CompareValues(const InterpValue& a, const InterpValue& b)
{
    // The 0 for mixed kinds also means equal, so a caller has to look at the pending error to tell
    // them apart.
    if (!Require(a.IsString() == b.IsString(), kCannotCompare))
        return 0;
    if (a.IsString())
        return (a.text > b.text) - (a.text < b.text);
    return (a.number > b.number) - (a.number < b.number);
}

} // namespace host
