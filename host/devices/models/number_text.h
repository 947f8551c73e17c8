// Numbers as the device windows and logs show them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

std::string WithDecimals(double number, int decimals);

// In capitals, with leading zeros up to `digits`.
std::string HexDigits(uint64_t number, int digits);

// "&H0A".
std::string FormatHexByte(int byte);

// A number as the user types it into a device window: "&H" or "0X" hexadecimal, "&B" binary, "$" hexadecimal, or
// decimal. Nothing when the whole text is no number.
std::optional<double> ParseTypedNumber(std::string_view text);

} // namespace host
