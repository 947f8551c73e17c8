#include "common/time/calendar.h"

#include <ctime>
#include <gtest/gtest.h>

namespace {

TEST(Calendar, AgreesWithTheCLibraryFrom1600To2500)
{
    // The step is no divisor of a day, so the times of day vary too.
    for (time_t epoch = -11'676'096'000; epoch < 16'725'225'600; epoch += 86'399 * 3) {
        tm expected;
        gmtime_r(&epoch, &expected);
        const common::CivilTime time = common::CivilFromEpoch(epoch);
        ASSERT_EQ(std::tuple(time.year - 1900, time.month - 1, time.day, time.weekday, time.day_of_year),
                  std::tuple(expected.tm_year, expected.tm_mon, expected.tm_mday, expected.tm_wday, expected.tm_yday))
            << epoch;
        ASSERT_EQ(common::EpochFromCivil(time), epoch);
    }
}

TEST(Calendar, CarriesADayOrAMonthBeyondItsRange)
{
    EXPECT_EQ(common::EpochFromCivil({2023, 2, 31}), common::EpochFromCivil({2023, 3, 3}));
    EXPECT_EQ(common::EpochFromCivil({2024, 2, 31}), common::EpochFromCivil({2024, 3, 2}));
    // What a blank clock chip or a garbled date gives.
    EXPECT_EQ(common::EpochFromCivil({2024, 0, 1}), common::EpochFromCivil({2023, 12, 1}));
    EXPECT_EQ(common::EpochFromCivil({2024, 15, 1}), common::EpochFromCivil({2025, 3, 1}));
    EXPECT_EQ(common::EpochFromCivil({2024, 19, 5}), common::EpochFromCivil({2025, 7, 5}));
    EXPECT_EQ(common::EpochFromCivil({2024, -10, 1}), common::EpochFromCivil({2023, 2, 1}));
}

} // namespace
