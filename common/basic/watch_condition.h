// The conditions of a Break On row, which both engines test alike.
#pragma once

#include <string>
#include <string_view>

namespace common {

// The numbers are those of the core API and of the breakpoint file.
enum class WatchCondition {
    None = 0,
    Changed = 1,
    Increased = 2,
    Decreased = 3,
    ReachedTarget = 4,
    AboveTarget = 5,
    BelowTarget = 6,
    RisingEdge = 7,
    FallingEdge = 8,
};

// None for a number that names no condition.
WatchCondition ToWatchCondition(int number);

struct WatchedValue {
    std::string_view text; // a string without its quotes, or a number as it is printed
    double number = 0;
    bool is_string = false;
};

// 0 when the text does not begin with a decimal number.
double ParseWatchNumber(std::string_view text);

bool WatchFires(WatchCondition condition, std::string_view target, const WatchedValue& before, const WatchedValue& now);

// "Break On: A() changed at A(3) (0 -> 7)". `element` is empty unless a whole array is watched.
std::string DescribeWatchHit(std::string_view name, WatchCondition condition, std::string_view element,
                             std::string_view before, std::string_view now);

} // namespace common
