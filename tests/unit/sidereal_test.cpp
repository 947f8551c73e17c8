#include "common/astronomy/sky.h"

#include <gtest/gtest.h>

namespace common {
namespace {

// The two ways to the sidereal time, from seconds and from a calendar date, agree, and both wrap into 0 up to 24.
TEST(Sidereal, FromSecondsAgreesWithTheCalendarDate)
{
    constexpr double kJ2000 = 946'728'000; // 1 January 2000, 12:00 UT
    EXPECT_DOUBLE_EQ(DateToJulianDay(kJ2000), 2451545);
    EXPECT_NEAR(ComputeSiderealHours(kJ2000, 0), 18.697374558, 1e-9);
    EXPECT_NEAR(ComputeSiderealHours(kJ2000, 90), 18.697374558 + 6 - 24, 1e-9);
    EXPECT_NEAR(ComputeSiderealHours(kJ2000, -300), 18.697374558 - 20 + 24, 1e-9);
    const CivilTime later{.day = 28, .month = 12, .year = 2026, .hour = 21, .minute = 30, .second = 0};
    const double seconds = 1'798'493'400; // the same moment
    EXPECT_NEAR(ComputeSiderealHours(seconds, -2.5), SiderealHoursFromDate(later, -2.5), 1e-4);
}

} // namespace
} // namespace common
