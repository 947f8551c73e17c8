/*
 * Checks typed decimal, hexadecimal and binary numbers in two ways: the value that the text has
 * now, and whether it may still grow into a number.
 */
#include "common/text/typed_number.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(TypedNumber, TakesTheFormsOfTheDeviceWindows)
{
    const struct {
        const char* text;
        std::optional<int64_t> number;
        // True without a number marks an unfinished prefix: "&h" lacks only a digit, while no
        // further key can mend "12a" or a value too large for 64 bits.
        bool could_become;
    } kCases[] = {
        {"399", 399, true},
        {" -7 ", -7, true},
        {"+12", 12, true},
        {"&H1f", 31, true},
        {"0X1F", 31, true},
        {"$ff", 255, true},
        {"&b101", 5, true},
        {"0", 0, true},
        {"", std::nullopt, true},
        {"&", std::nullopt, true},
        {"&h", std::nullopt, true},
        {"0x", std::nullopt, true},
        {"&H-1", std::nullopt, false},
        {"&B102", std::nullopt, false},
        {"12a", std::nullopt, false},
        {"99999999999999999999", std::nullopt, false},
        {"1 2", std::nullopt, false},
    };
    for (const auto& [text, number, could_become] : kCases) {
        EXPECT_EQ(ParseTypedNumber(text), number) << text;
        EXPECT_EQ(CouldBecomeTypedNumber(text), could_become) << text;
    }
}

} // namespace
} // namespace common
