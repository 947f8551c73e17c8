/*
 * Decides whether a watched value's change should stop a program, and words the message.
 * WatchFires compares the value before and now; the three target conditions go through
 * MeetsTarget, which it calls for both values.
 */
#include "common/basic/watch_condition.h"

#include "common/text/ascii.h"

#include <charconv>
#include <compare>

namespace common {
namespace {

// Indexed by the number of the WatchCondition, so the order must follow the enum. Its length also
// sets the range that ToWatchCondition accepts, 1 to 8.
constexpr std::string_view kConditionWords[] = {
    "",
    "changed",
    "increased",
    "decreased",
    "reached the target",
    "went above the target",
    "went below the target",
    "rising edge",
    "falling edge",
};

bool MeetsTarget(WatchCondition condition, std::string_view target, const WatchedValue& value)
{
    // An empty target would parse as 0 and match a number by accident. For a string, empty is a
    // proper target.
    if (!value.is_string && target.empty())
        return false;
    // Strings compare byte by byte. A number that is NaN is unordered, so it meets no target.
    const std::partial_ordering order =
        value.is_string ? value.text <=> target : value.number <=> ParseWatchNumber(target);
    return condition == WatchCondition::AboveTarget   ? order > 0
           : condition == WatchCondition::BelowTarget ? order < 0
                                                      : order == 0;
}

} // namespace

WatchCondition ToWatchCondition(int number)
{
    return number > 0 && number < std::ssize(kConditionWords) ? static_cast<WatchCondition>(number)
                                                              : WatchCondition::None;
}

double ParseWatchNumber(std::string_view text)
{
    text = Trim(text);
    // from_chars takes a minus sign but not a plus.
    if (text.starts_with('+'))
        text.remove_prefix(1);
    double number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

bool WatchFires(WatchCondition condition, std::string_view target, const WatchedValue& before, const WatchedValue& now)
{
    const bool are_numbers = !before.is_string && !now.is_string;
    switch (condition) {
    case WatchCondition::None: return false;
    case WatchCondition::Changed: return now.text != before.text;
    case WatchCondition::Increased: return are_numbers && now.number > before.number;
    case WatchCondition::Decreased: return are_numbers && now.number < before.number;
    case WatchCondition::RisingEdge: return are_numbers && before.number == 0 && now.number != 0;
    case WatchCondition::FallingEdge: return are_numbers && before.number != 0 && now.number == 0;
    // Fires only on the step that meets the target: above 10, a change from 9 to 11 fires, but 11
    // to 12 does not.
    default: return MeetsTarget(condition, target, now) && !MeetsTarget(condition, target, before);
    }
}

std::string DescribeWatchHit(std::string_view name, WatchCondition condition, std::string_view element,
                             std::string_view before, std::string_view now)
{
    std::string text = "Break On: ";
    text.append(name).append(" ").append(kConditionWords[static_cast<int>(condition)]);
    if (!element.empty())
        text.append(" at ").append(element);
    return text.append(" (").append(before).append(" -> ").append(now).append(")");
}

} // namespace common
