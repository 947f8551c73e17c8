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

// A number as the user types it into a device window: "&H1F", "0x1F" or "$1F" in hexadecimal, "&B101" in binary,
// or decimal with an optional sign. Blanks around it are allowed; nothing for anything else.
std::optional<int64_t> ParseTypedNumber(std::string_view text);

} // namespace host
