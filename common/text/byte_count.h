// A size in bytes as a person reads it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace common {

// "4.0 MB" or "5.0 GB", in units of 2^20 and 2^30 bytes with one decimal.
inline std::string FormatFileSize(uintmax_t bytes)
{
    constexpr uintmax_t kGigabyte = uintmax_t{1} << 30;
    char text[32];
    if (bytes >= kGigabyte)
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / kGigabyte);
    else
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
    return text;
}

} // namespace common
