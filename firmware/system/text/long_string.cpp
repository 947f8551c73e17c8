#include "firmware/system/text/long_string.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "firmware/interpreter/array_arguments.h"
#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/text.h"

namespace fw {
namespace {

[[noreturn]] void TooSmall(const char* message)
{
    if (message)
        error(message);
    StandardError(Err::DestinationTooSmall);
}

} // namespace

int LongString::size() const
{
    if (elements_[0] < 0 || elements_[0] > capacity_)
        StandardError(Err::NumberOutOfBounds);
    return elements_[0];
}

void LongString::Assign(std::string_view text, const char* too_small) const
{
    if (text.size() > static_cast<size_t>(capacity_))
        TooSmall(too_small);
    std::memmove(data(), text.data(), text.size());
    Resize(text.size());
}

void LongString::Append(std::string_view text, const char* too_small) const
{
    const int length = size();
    if (text.size() > static_cast<size_t>(capacity_ - length))
        TooSmall(too_small);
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

Arguments LongStringPieces(Text text, std::initializer_list<int> piece_counts)
{
    Arguments args(text, 8);
    if (std::ranges::find(piece_counts, args.items()) == piece_counts.end())
        StandardError(Err::ArgumentCount);
    return args;
}

} // namespace fw
