// The Gregorian calendar in UTC, for any year: seconds since 1970 to a date and time, and back.
#pragma once

#include <cstdint>

namespace common {

constexpr int64_t kSecondsPerDay = 86400;

struct CivilTime {
    int64_t year = 1970;
    int month = 1; // 1 to 12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;     // 0 is Sunday; only a result
    int day_of_year = 0; // from 0; only a result
};

CivilTime CivilFromEpoch(int64_t epoch);

// Every field carries over: 31 February is a day in March, and month 13 is January of the next year.
int64_t EpochFromCivil(const CivilTime& time);

constexpr bool IsLeapYear(int64_t year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int64_t year, int month);

// "Sunday" for 0.
const char* WeekdayName(int weekday);

} // namespace common
