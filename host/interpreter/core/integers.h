// Integer arithmetic and conversions with a defined result for every input. Use these, never a bare cast: converting
// NaN or a huge double, overflowing, and dividing the smallest integer by -1 are all undefined in C++.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace host {

// What a conversion gives for NaN and for a number outside the 64-bit range.
inline constexpr int64_t kIndefiniteInteger = std::numeric_limits<int64_t>::min();

inline bool FitsInteger(double x)
{
    return x >= -0x1p63 && x < 0x1p63;
}

// Toward zero; an infinity gives 0.
inline int64_t TruncateToInteger(double x)
{
    if (FitsInteger(x))
        return static_cast<int64_t>(x);
    return std::isinf(x) ? 0 : kIndefiniteInteger;
}

// The rule of statements, indexes and integer variables: 2.5 is 3 and -2.5 is -3.
inline int64_t RoundHalfAway(double x)
{
    if (!FitsInteger(x))
        return kIndefiniteInteger;
    const auto whole = static_cast<int64_t>(x);
    const double fraction = x - static_cast<double>(whole);
    return whole + (fraction >= 0.5) - (fraction <= -0.5);
}

// The rule of the built-in functions' counts and positions: 2.5 is 2 and 3.5 is 4.
inline int64_t RoundHalfEven(double x)
{
    return FitsInteger(x) ? static_cast<int64_t>(std::rint(x)) : kIndefiniteInteger;
}

// The nearest value that an int can hold.
inline int ClampToInt(int64_t n)
{
    return static_cast<int>(std::clamp<int64_t>(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

inline int64_t WrappingAdd(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

inline int64_t WrappingSubtract(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

inline int64_t WrappingMultiply(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

inline int64_t WrappingNegate(int64_t a)
{
    return WrappingSubtract(0, a);
}

// The divisor must not be 0.
inline int64_t WrappingDivide(int64_t a, int64_t b)
{
    return b == -1 ? WrappingNegate(a) : a / b;
}

inline int64_t WrappingRemainder(int64_t a, int64_t b)
{
    return b == -1 ? 0 : a % b;
}

// `bit` is 0 to 63.
inline int64_t WithBit(int64_t word, int64_t bit, bool set)
{
    const int64_t mask = int64_t{1} << bit;
    return set ? word | mask : word & ~mask;
}

} // namespace host
