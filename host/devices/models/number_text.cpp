#include "host/devices/models/number_text.h"

#include "common/text/ascii.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cinttypes>
#include <cstdio>

namespace host {

std::string WithDecimals(double number, int decimals)
{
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

std::optional<int64_t> ParseTypedNumber(std::string_view text)
{
    text = common::Trim(text);
    int base = 10;
    for (const auto& [prefix, prefix_base] : {std::pair{"&H", 16}, {"0X", 16}, {"&B", 2}, {"$", 16}}) {
        const std::string_view start = text.substr(0, std::string_view(prefix).size());
        if (start.size() == std::string_view(prefix).size() &&
            std::equal(start.begin(), start.end(), prefix, [](char a, char b) { return std::toupper(a) == b; })) {
            text.remove_prefix(start.size());
            base = prefix_base;
            break;
        }
    }
    if (base == 10 && text.starts_with('+'))
        text.remove_prefix(1);
    int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || (base != 10 && text[0] == '-'))
        return std::nullopt;
    return number;
}

} // namespace host
