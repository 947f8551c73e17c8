/*
 * Keeps a simulated clock as an offset from the PC's wall clock and converts between its time
 * stamps and text. Readers ask for the simulated time and format it; the two assignments parse
 * text, work out the wanted stamp and shift the offset by the difference. One parser for dates
 * serves the functions, the date assignment and outside callers, and returns nothing on bad input
 * so that each caller words its own error.
 */
#include "host/interpreter/functions/dates.h"

#include "common/text/encoding.h"
#include "common/time/calendar.h"
#include "host/interpreter/core/evaluator.h"
#include "platform/clock.h"

#include <array>

namespace host {
namespace {

constexpr std::string_view kInvalidDate = "Invalid date";

// Takes the last two digits of a number that is not negative: 7 gives 07.
std::string TwoDigits(int n)
{
    return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

std::string FormatDate(const common::CivilTime& time)
{
    return TwoDigits(time.day) + "-" + TwoDigits(time.month) + "-" + std::to_string(time.year);
}

std::string FormatTime(const common::CivilTime& time)
{
    return TwoDigits(time.hour) + ":" + TwoDigits(time.minute) + ":" + TwoDigits(time.second);
}

// Leading digits, as the board reads a field: none give 0.
int64_t LeadingNumber(std::u16string_view field)
{
    int64_t n = 0;
    // The limit stops the loop at 9999999 at most, so the later casts to int cannot overflow.
    for (size_t i = 0; i < field.size() && IsDigitChar(field[i]) && n < 1'000'000; ++i)
        n = n * 10 + (field[i] - u'0');
    return n;
}

// Empty fields are kept, so "1--2" gives three and an empty text gives one. The fields are views,
// so the text must outlive them.
std::vector<std::u16string_view> SplitAt(std::u16string_view text, char16_t separator)
{
    std::vector<std::u16string_view> fields;
    for (size_t start = 0;;) {
        const size_t end = text.find(separator, start);
        fields.push_back(text.substr(start, end - start));
        if (end == text.npos)
            return fields;
        start = end + 1;
    }
}

// The time stamp of a date that is checked, or a failure to be reported.
std::optional<int64_t> EvalDateArgument(const Arguments& arguments)
{
    // No arguments stands for NOW here, as the table gives these functions the syntax ValueOrNow.
    if (arguments.empty())
        return GetSimulatedNow();
    const std::optional<int64_t> stamp = ParseDateTimeText(arguments.Text(0));
    RaiseUnless(stamp.has_value(), kInvalidDate);
    return stamp;
}

// The simulated clock goes on from the new value; the PC's is not touched.
void SetSimulatedClock(int64_t now, int64_t wanted)
{
    // Shifting by the difference keeps earlier settings in account: with the clock at 1000 and
    // 4600 wanted, the offset grows by 3600.
    g_InterpClockOffset += wanted - now;
}

std::optional<std::u16string> EvalAssignedText()
{
    if (!ExpectText("=", "Expected ="))
        return {};
    std::u16string text(TrimSpaces(EvalString()));
    // The end of the statement is checked before the caller touches the clock, so stray text after
    // the value changes nothing.
    if (ErrorPending() || !ExpectStatementEnd())
        return {};
    return text;
}

} // namespace

int64_t GetSimulatedNow()
{
    return platform::LocalWallClockSeconds() + g_InterpClockOffset;
}

std::optional<int64_t> ParseDateTimeText(std::u16string_view text)
{
    text = TrimSpaces(text);
    const size_t space = text.find(u' ');
    // The date is copied because its separators are rewritten; the time part stays a view of the
    // caller's text.
    std::u16string date(text.substr(0, space));
    const std::u16string_view time = space == text.npos ? std::u16string_view() : TrimSpaces(text.substr(space));
    std::ranges::replace(date, u'/', u'-');
    std::ranges::replace(date, u'.', u'-');
    const std::vector<std::u16string_view> fields = SplitAt(date, u'-');
    if (fields.size() != 3)
        return {};
    common::CivilTime civil;
    // Four characters in the first field mark year-month-day; any other length means day first. So
    // 2024-03-05 and 05.03.2024 give the same date.
    const bool year_first = fields[0].size() == 4;
    civil.year = LeadingNumber(fields[year_first ? 0 : 2]);
    civil.month = static_cast<int>(LeadingNumber(fields[1]));
    civil.day = static_cast<int>(LeadingNumber(fields[year_first ? 2 : 0]));
    // Only a trailing year may be short: 24 becomes 2024. It must happen before the range check,
    // which would refuse 24.
    if (!year_first && civil.year < 100)
        civil.year += 2000;
    // The month is tested before DaysInMonth is called with it, and the order of the conditions
    // guarantees that. 29-02-2023 fails on the day.
    if (civil.month < 1 || civil.month > 12 || civil.year < 1970 || civil.year > 2099 || civil.day < 1 ||
        civil.day > common::DaysInMonth(civil.year, civil.month))
        return {};
    if (!time.empty()) {
        const std::vector<std::u16string_view> parts = SplitAt(time, u':');
        // Parts that are not given count as 0, so "12" means 12:00:00.
        const auto part = [&parts](size_t i) { return i < parts.size() ? LeadingNumber(parts[i]) : 0; };
        if (part(0) > 23 || part(1) > 59 || part(2) > 59)
            return {};
        civil.hour = static_cast<int>(part(0));
        civil.minute = static_cast<int>(part(1));
        civil.second = static_cast<int>(part(2));
    }
    return common::EpochFromCivil(civil);
}

void FnDate(const Arguments&, InterpValue& result)
{
    SetValueString(result, FormatDate(common::CivilFromEpoch(GetSimulatedNow())));
}

void FnTime(const Arguments&, InterpValue& result)
{
    SetValueString(result, FormatTime(common::CivilFromEpoch(GetSimulatedNow())));
}

void FnDatetime(const Arguments& arguments, InterpValue& result)
{
    // A fractional stamp is rounded with halves away from zero: 1.5 is second 2.
    const int64_t stamp = arguments.empty() ? GetSimulatedNow() : RoundHalfAway(arguments.Number(0));
    const common::CivilTime civil = common::CivilFromEpoch(stamp);
    SetValueString(result, FormatDate(civil) + " " + FormatTime(civil));
}

void FnEpoch(const Arguments& arguments, InterpValue& result)
{
    if (const std::optional<int64_t> stamp = EvalDateArgument(arguments))
        SetValueFloat(result, static_cast<double>(*stamp));
}

void FnDay(const Arguments& arguments, InterpValue& result)
{
    if (const std::optional<int64_t> stamp = EvalDateArgument(arguments))
        SetValueString(result, common::WeekdayName(common::CivilFromEpoch(*stamp).weekday));
}

void StmtDateAssign()
{
    const std::optional<std::u16string> text = EvalAssignedText();
    if (!text)
        return;
    const int64_t now = GetSimulatedNow();
    const std::u16string time_of_day = common::ToUtf16(FormatTime(common::CivilFromEpoch(now)));
    // The current time of day is appended, so a new date keeps the hour. The check for a space
    // below is needed because text with its own time would otherwise parse, with that time
    // winning.
    const std::optional<int64_t> wanted = ParseDateTimeText(*text + u" " + time_of_day);
    if (Require(wanted.has_value() && text->find(u' ') == std::u16string::npos, "Invalid date (use dd-mm-yyyy)"))
        SetSimulatedClock(now, *wanted);
}

void StmtTimeAssign()
{
    constexpr std::string_view kInvalidTime = "Invalid time (use hh:mm:ss)";
    const std::optional<std::u16string> text = EvalAssignedText();
    if (!text)
        return;
    const std::vector<std::u16string_view> parts = SplitAt(*text, u':');
    // Stricter than the date parser, which reads a field without digits as 0: here such a field is
    // an error, and hours and minutes are both required.
    const bool digits = std::ranges::all_of(parts, [](std::u16string_view part) {
        return !part.empty() && std::ranges::all_of(TrimSpaces(part), IsDigitChar);
    });
    if (!Require((parts.size() == 2 || parts.size() == 3) && digits, kInvalidTime))
        return;
    const auto part = [&parts](size_t i) { return i < parts.size() ? LeadingNumber(TrimSpaces(parts[i])) : 0; };
    if (!Require(part(0) <= 23 && part(1) <= 59 && part(2) <= 59, kInvalidTime))
        return;
    const int64_t now = GetSimulatedNow();
    // The double remainder rounds down for stamps before 1970 as well: -1 gives 86399 seconds into
    // the day, so midnight is -86400. A plain remainder would give a midnight after the moment
    // itself.
    const int64_t midnight = now - (now % common::kSecondsPerDay + common::kSecondsPerDay) % common::kSecondsPerDay;
    SetSimulatedClock(now, midnight + part(0) * 3600 + part(1) * 60 + part(2));
}

} // namespace host
