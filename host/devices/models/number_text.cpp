#include "host/devices/models/number_text.h"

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

} // namespace host
