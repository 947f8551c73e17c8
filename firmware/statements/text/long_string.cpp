/*
 * Checks a long string's stored length against its array and writes text behind it. Assign and
 * Append test the room, move the bytes and set the length last; the Get functions wrap a parsed
 * one-dimensional array.
 */
#include "firmware/statements/text/long_string.h"

#include <cstring>
#include <string_view>

#include "firmware/interpreter/array_arguments.h"
#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/text.h"

namespace fw {

int LongString::size() const
{
    if (elements_[0] < 0 || elements_[0] > capacity_)
        StandardError(Err::NumberOutOfBounds);
    return elements_[0];
}

void LongString::Assign(std::string_view text) const
{
    if (text.size() > static_cast<size_t>(capacity_))
        StandardError(Err::DestinationTooSmall);
    std::memmove(data(), text.data(), text.size());
    Resize(text.size());
}

void LongString::Append(std::string_view text) const
{
    const int length = size();
    // size() has checked the length, so the difference can't be negative and wrap in the cast:
    // with capacity 32 and length 30, two bytes fit.
    if (text.size() > static_cast<size_t>(capacity_ - length))
        StandardError(Err::DestinationTooSmall);
    std::memmove(data() + length, text.data(), text.size());
    Resize(length + text.size());
}

LongString GetLongString(Text text, int argument)
{
    return LongString(parseintegerarray(text, {.argument = argument, .rank = 1}));
}

LongString GetWritableLongString(Text text, int argument)
{
    return LongString(parseintegerarray(text, {.argument = argument, .rank = 1, .writable = true}));
}

} // namespace fw
