/*
 * Converts between seconds since 1970 and calendar fields by way of a count of days. Both
 * directions rest on the same day formulas, so a change to one must be matched in the other. The
 * divisions that can meet negative values round down, which keeps times before 1970 right.
 */
#include "common/time/calendar.h"

// The arithmetic counts years from 1 March, which puts the leap day last, and in eras of 400 years, which repeat.

namespace common {

namespace {

constexpr int64_t kDaysPerEra = 146097;
constexpr int64_t kDaysBefore1970 = 719468; // from 0000-03-01
constexpr int kWeekdayOfEpoch = 4;

int64_t FloorDivide(int64_t value, int64_t divisor)
{
    // C++ division rounds towards zero, so a negative remainder takes one more off: second -1
    // falls on day -1, not day 0. The divisor must be positive.
    return value / divisor - (value % divisor < 0);
}

int64_t FloorModulo(int64_t value, int64_t divisor)
{
    return (value % divisor + divisor) % divisor;
}

int64_t DaysBeforeYearOfEra(int64_t year)
{
    // The year is 0 to 399 here, so no term for the 400th year is needed.
    return 365 * year + year / 4 - year / 100;
}

int DaysBeforeMonthFromMarch(int month)
{
    // Month 0 is March. The quotient follows the lengths of 31 and 30 days: 31 for month 1, 61 for
    // month 2.
    return (153 * month + 2) / 5;
}

int64_t DaysSince1970(int64_t year, int month, int day)
{
    const int64_t march_year = year - (month <= 2);
    return FloorDivide(march_year, 400) * kDaysPerEra + DaysBeforeYearOfEra(FloorModulo(march_year, 400)) +
           DaysBeforeMonthFromMarch((month + 9) % 12) + day - 1 - kDaysBefore1970;
}

} // namespace

CivilTime CivilFromEpoch(int64_t epoch)
{
    const int64_t days = FloorDivide(epoch, kSecondsPerDay);
    const int second_of_day = FloorModulo(epoch, kSecondsPerDay);
    const int64_t era = FloorDivide(days + kDaysBefore1970, kDaysPerEra);
    const int day_of_era = FloorModulo(days + kDaysBefore1970, kDaysPerEra);
    // Takes the leap days out before dividing by 365. Day 1460, the 29 February that ends year 3,
    // becomes 1459 and so stays in year 3.
    const int year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const int day_from_march = day_of_era - DaysBeforeYearOfEra(year_of_era);
    // The inverse of DaysBeforeMonthFromMarch: day 30 gives 152 / 153 = 0, day 31 gives 157 / 153
    // = 1.
    const int month_from_march = (5 * day_from_march + 2) / 153;

    CivilTime time;
    time.month = (month_from_march + 2) % 12 + 1;
    time.year = era * 400 + year_of_era + (time.month <= 2);
    time.day = day_from_march - DaysBeforeMonthFromMarch(month_from_march) + 1;
    time.hour = second_of_day / 3600;
    time.minute = second_of_day / 60 % 60;
    time.second = second_of_day % 60;
    time.weekday = FloorModulo(days + kWeekdayOfEpoch, 7);
    time.day_of_year = days - DaysSince1970(time.year, 1, 1);
    return time;
}

int64_t EpochFromCivil(const CivilTime& time)
{
    // A blank or garbled clock chip gives month 0 or 13 and more; those are months of the years around.
    const int64_t year = time.year + FloorDivide(time.month - 1, 12);
    const int month = static_cast<int>(FloorModulo(time.month - 1, 12)) + 1;
    return DaysSince1970(year, month, time.day) * kSecondsPerDay + time.hour * int64_t{3600} +
           time.minute * int64_t{60} + time.second;
}

int DaysInMonth(int64_t year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, since it is the table's index as it stands.
    return kDays[month - 1] + (month == 2 && IsLeapYear(year));
}

const char* WeekdayName(int weekday)
{
    static constexpr const char* kNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};
    return kNames[weekday];
}

} // namespace common
