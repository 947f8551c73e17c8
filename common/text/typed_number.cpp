/*
 * Reads the whole numbers that a user types and judges whether unfinished input may stay. Both
 * functions trim the text and work from one prefix table, and the check falls back on the parser,
 * so whatever parses also counts as a valid stage of typing.
 */
#include "common/text/typed_number.h"

#include "common/text/ascii.h"

#include <charconv>

namespace common {
namespace {

struct Prefix {
    std::string_view text;
    int base;
};

constexpr Prefix kPrefixes[] = {{"&H", 16}, {"0X", 16}, {"&B", 2}, {"$", 16}};

// The base, with the prefix taken off the text.
int TakePrefix(std::string_view& text)
{
    for (const Prefix& prefix : kPrefixes) {
        if (StartsWithIgnoringCase(text, prefix.text)) {
            text.remove_prefix(prefix.text.size());
            return prefix.base;
        }
    }
    return 10;
}

} // namespace

std::optional<int64_t> ParseTypedNumber(std::string_view text)
{
    text = Trim(text);
    const int base = TakePrefix(text);
    // from_chars does not take a plus sign.
    if (base == 10 && text.starts_with('+'))
        text.remove_prefix(1);
    // from_chars takes a minus sign, which only a decimal number may have.
    if (text.empty() || (base != 10 && text.front() == '-'))
        return std::nullopt;
    int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    // "12x" leaves end short of the text, and a number beyond 64 bits sets error.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

bool CouldBecomeTypedNumber(std::string_view text)
{
    text = Trim(text);
    if (text.empty() || text == "+" || text == "-" || text == "&")
        return true;
    for (const Prefix& prefix : kPrefixes) {
        // Equal sizes mean that the prefix stands alone, which the parser refuses for want of
        // digits.
        if (text.size() == prefix.text.size() && StartsWithIgnoringCase(text, prefix.text))
            return true;
    }
    return ParseTypedNumber(text).has_value();
}

} // namespace common
