// The time word of the boards' file systems. Bits 31-25 hold the year less 1980, 24-21 the month, 20-16 the day,
// 15-11 the hour, 10-5 the minute and 4-0 half the second, so later times are larger words.
#pragma once

#include "common/time/calendar.h"

#include <algorithm>
#include <cstdint>

namespace common {

constexpr int kFirstFatYear = 1980;

constexpr uint32_t PackFatTime(const CivilTime& time)
{
    const auto years = static_cast<uint32_t>(std::clamp<int64_t>(time.year - kFirstFatYear, 0, 127));
    return years << 25 | time.month << 21 | time.day << 16 | time.hour << 11 | time.minute << 5 | time.second / 2;
}

constexpr CivilTime UnpackFatTime(uint32_t word)
{
    const auto field = [word](int shift, int bits) { return static_cast<int>(word >> shift & ((1u << bits) - 1)); };
    return {.year = kFirstFatYear + field(25, 7),
            .month = field(21, 4),
            .day = field(16, 5),
            .hour = field(11, 5),
            .minute = field(5, 6),
            .second = 2 * field(0, 5)};
}

} // namespace common
