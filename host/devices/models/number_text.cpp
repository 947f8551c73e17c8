/*
 * Formats numbers through fixed stack buffers and parses typed text strictly, so that trailing
 * characters or an out-of-range value give no result instead of a partial one.
 */
#include "host/devices/models/number_text.h"

#include "common/text/ascii.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>

namespace host {

std::string WithDecimals(double number, int decimals)
{
    // The largest double has 309 integer digits, so sign, point and terminator leave room for 28
    // decimals; snprintf cuts off longer text.
    char text[340];
    std::snprintf(text, sizeof text, "%.*f", decimals, number);
    return text;
}

std::string HexDigits(uint64_t number, int digits)
{
    char text[24];
    std::snprintf(text, sizeof text, "%0*" PRIX64, digits, number);
    return text;
}

std::string FormatHexByte(int byte)
{
    return "&H" + HexDigits(byte, 2);
}

std::optional<double> ParseTypedNumber(std::string_view text)
{
    text = common::Trim(text);
    int base = 10;
    const auto starts = [&](std::string_view prefix) {
        // Requires a character after the prefix, so a bare "&H" falls through to decimal and fails
        // there.
        return text.size() > prefix.size() && common::StartsWithIgnoringCase(text, prefix);
    };
    if (starts("&H") || starts("0X"))
        base = 16, text.remove_prefix(2);
    else if (starts("&B"))
        base = 2, text.remove_prefix(2);
    else if (starts("$"))
        base = 16, text.remove_prefix(1);
    // Removing a prefix moves only the start, so this end stays valid when '+' is dropped below;
    // from_chars does not accept a leading '+'.
    const char* end = text.data() + text.size();
    if (base != 10) {
        uint64_t value = 0;
        const auto [stop, error] = std::from_chars(text.data(), end, value, base);
        return error == std::errc() && stop == end ? std::optional<double>(static_cast<double>(value)) : std::nullopt;
    }
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && !text.empty() ? std::optional<double>(value) : std::nullopt;
}

} // namespace host
