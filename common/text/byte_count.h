// A size in bytes as a person reads it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace common {

// "4.0 MB", in megabytes of 2^20 bytes with one decimal, whatever the size.
inline std::string FormatMegabytes(uintmax_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
    return text;
}

} // namespace common
