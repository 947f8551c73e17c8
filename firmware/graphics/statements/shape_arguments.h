// The arguments of the shape statements, which take whole arrays in place of numbers and then draw a shape an element.
#pragma once

#include "firmware/graphics/colours.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/array_arguments.h"

#include <optional>

namespace fw {

// The numeric array that an argument names, bare or with empty brackets. Only its first dimension counts.
std::optional<NumberArray> getargaddress(Text argument);

// One value for all shapes, or one for each.
class Series {
public:
    Series(int value) : value_(value) {}
    Series(double value) : value_(value) {}
    Series(const NumberArray& array) : array_(array) {}

    // Floats lose their fraction, and integers all but their low 32 bits.
    int operator[](int shape) const;
    double Real(int shape) const { return array_.bytes ? array_.Get(shape) : value_; }

private:
    NumberArray array_;
    double value_ = 0;
};

struct Limits {
    int low;
    int high;
    const char* message = "% is invalid (valid is % to %)"; // for an element of an array
};

inline constexpr Limits kColourLimits = {0, kWhite};
inline constexpr Limits kFillLimits = {kNoColour, kWhite};

void CheckElements(const Series& series, int count, Limits limits);

// Ask for the arguments in their order, and for `count` last: the shortest array sets it.
class ShapeArguments : public Arguments {
public:
    ShapeArguments(Text text, int minimum, int maximum);

    bool IsArrayForm() const { return is_array_form_; }
    int count() const { return count_; }

    // An array exactly when the first argument is one.
    Series Coordinate(int n);

    // Optional; in the array form it may be an array, whose elements are all checked now.
    Series Setting(int n, Limits limits, int absent) { return Setting(n, limits, limits, absent); }
    Series Setting(int n, Limits single, Limits elements, int absent);
    Series RealSetting(int n, double absent);

private:
    std::optional<Series> ArrayAt(int n);

    bool is_array_form_;
    int count_;
};

} // namespace fw
