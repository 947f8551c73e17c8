// The clock as BASIC sees it: DATE$, TIME$, DATETIME$, DAY$, EPOCH and TIMER.

#include "common/time/calendar.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/string_functions.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/system/time/clock.h"
#include "firmware/system/time/timers.h"

#include <algorithm>
#include <cstdio>

namespace fw {

namespace {

using common::CivilTime;

CivilTime Now()
{
    return common::CivilFromEpoch(CurrentEpoch());
}

// --- Reading dates and times

// The numbers between the separators of a text; anything that is not a number counts as 0.
class Fields {
public:
    Fields(std::string_view text, std::string_view separators, int minimum, int maximum)
    {
        for (bool more = true; more; ++count_) {
            text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
            if (count_ == maximum || text.empty())
                SyntaxError();
            values_[count_] = std::clamp<int64_t>(LeadingInteger(text), INT32_MIN, INT32_MAX);
            const size_t end = text.find_first_of(separators);
            more = end != std::string_view::npos && text.find_first_not_of(' ', end) != std::string_view::npos;
            text.remove_prefix(more ? end + 1 : 0);
        }
        if (count_ < minimum)
            SyntaxError();
    }

    int operator[](int index) const { return values_[index]; }

private:
    int values_[6] = {};
    int count_ = 0;
};

// Day first, unless the first field can only be a year.
CivilTime DateFrom(const Fields& fields)
{
    if (fields[0] > 1000)
        return {fields[0], fields[1], fields[2]};
    const int year = fields[2];
    return {year >= 0 && year < 100 ? 2000 + year : year, fields[1], fields[0]};
}

// For DAY$ and EPOCH, which let a day beyond the month's end carry over.
CivilTime PlausibleDateFrom(const Fields& fields)
{
    const CivilTime date = DateFrom(fields);
    if (date.day < 1 || date.day > 31 || date.month < 1 || date.month > 12 || date.year < 1902 || date.year > 2999)
        error("Invalid date");
    return date;
}

int SecondOfDay(int hour, int minute, int second)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        error("Invalid time");
    return hour * 3600 + minute * 60 + second;
}

int SecondOfDay(const CivilTime& time)
{
    return SecondOfDay(time.hour, time.minute, time.second);
}

// The expression of DATE$ = ..., TIME$ = ... or TIMER = ...
Text AssignedExpression()
{
    const Text equals = SkipSpaces(cmdline);
    if (*equals != tokenEQUAL)
        SyntaxError();
    return equals + 1;
}

bool ArgumentIsNow()
{
    return checkstring(ep, "NOW");
}

// --- Writing them

class TimeText {
public:
    TimeText& Date(const CivilTime& time) { return Add("%02d-%02d-%lld", time.day, time.month, (long long)time.year); }
    TimeText& Time(const CivilTime& time) { return Add("%02d:%02d:%02d", time.hour, time.minute, time.second); }
    TimeText& Milliseconds(int microsecond) { return Add(".%03d", microsecond / 1000); }
    TimeText& Space() { return Add("%c", ' '); }
    void Return() const { ReturnString(text_); }

private:
    template <typename... Values>
    TimeText& Add(const char* format, Values... values)
    {
        length_ += std::snprintf(text_ + length_, sizeof text_ - length_, format, values...);
        return *this;
    }

    char text_[48];
    int length_ = 0;
};

} // namespace

// DATE$ = "dd-mm-yyyy"
void cmd_date()
{
    const CivilTime date = DateFrom(Fields(StringView(getstring(AssignedExpression())), "-/", 3, 3));
    if (date.year < 1900 || date.year > 9999)
        error("Year is not valid");
    if (date.month < 1 || date.month > 12)
        error("Month is not valid");
    if (date.day < 1 || date.day > common::DaysInMonth(date.year, date.month))
        error("Day is invalid");
    set_time_epoch(common::EpochFromCivil(date) + SecondOfDay(Now()), false);
}

// TIME$ = "hh[:mm[:ss]]" | seconds to move the time of day by
void cmd_time()
{
    const Value value = DoExpression(AssignedExpression());
    const int64_t now = CurrentEpoch();
    int second_of_day;
    if (value.IsString()) {
        const Fields fields(StringView(value.s), ":", 1, 3);
        second_of_day = SecondOfDay(fields[0], fields[1], fields[2]);
    } else {
        second_of_day = SecondOfDay(common::CivilFromEpoch(now + value.AsInteger() % common::kSecondsPerDay));
    }
    SecondsTimer = 0;
    set_time_epoch(now - SecondOfDay(common::CivilFromEpoch(now)) + second_of_day, true);
}

// TIMER = milliseconds
void cmd_timer()
{
    TimerSet(getint(AssignedExpression(), 0, UptimeUs() / 1000));
}

// DATE$
void fun_date()
{
    TimeText().Date(Now()).Return();
}

// TIME$
void fun_time()
{
    const WallTime now = CurrentTime();
    TimeText text;
    text.Time(common::CivilFromEpoch(now.epoch));
    if (optionfulltime)
        text.Milliseconds(now.microsecond);
    text.Return();
}

// DATETIME$(NOW | epoch)
void fun_datetime()
{
    const CivilTime time = ArgumentIsNow() ? Now() : common::CivilFromEpoch(getinteger(ep));
    TimeText().Date(time).Space().Time(time).Return();
}

// DAY$(NOW | "dd-mm-yyyy")
void fun_day()
{
    const int64_t epoch =
        ArgumentIsNow() ? CurrentEpoch()
                        : common::EpochFromCivil(PlausibleDateFrom(Fields(StringView(getstring(ep)), "-/", 3, 3)));
    ReturnString(common::WeekdayName(common::CivilFromEpoch(epoch).weekday));
}

// EPOCH(NOW | "dd-mm-yyyy hh:mm:ss")
void fun_epoch()
{
    if (ArgumentIsNow())
        return ReturnInteger(CurrentEpoch());
    const Fields fields(StringView(getstring(ep)), "-/ :", 6, 6);
    const int64_t midnight = common::EpochFromCivil(PlausibleDateFrom(fields));
    ReturnInteger(midnight + SecondOfDay(fields[3], fields[4], fields[5]));
}

// TIMER
void fun_timer()
{
    ReturnFloat(TimerVal());
}

} // namespace fw
