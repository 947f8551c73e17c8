// Numbers as the device windows and logs show them.
#pragma once

#include <cstdint>
#include <string>

namespace host {

std::string WithDecimals(double number, int decimals);

// In capitals, with leading zeros up to `digits`.
std::string HexDigits(uint64_t number, int digits);

// "&H0A".
std::string FormatHexByte(int byte);

} // namespace host
