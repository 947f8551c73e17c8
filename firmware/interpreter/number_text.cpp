/*
 * Integers and floats are turned into text in a caller's buffer through one bounded writer, which
 * places sign, padding and digits. A float is split into a whole part, written as a padded
 * integer, and a fraction worked out digit by digit; the exponential form scales the value first
 * and then uses that same path for its mantissa. The buffer must hold kNumberTextSize characters,
 * and the text is ended only by the final call to Finish.
 */
#include "firmware/interpreter/number_text.h"

#include "firmware/interpreter/errors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace fw {

namespace {

class NumberWriter {
public:
    explicit NumberWriter(char* buffer) : buffer_(buffer) {}

    void Put(char c, int count = 1)
    {
        // Stopping one short of the size keeps room for the ending zero.
        if (length_ + count >= kNumberTextSize)
            error("String too long");
        for (; count > 0; --count)
            buffer_[length_++] = c;
    }

    void Put(std::string_view text)
    {
        for (const char c : text)
            Put(c);
    }

    // The sign takes the place of one pad character: the first when padding with zeros, else the last.
    void PutField(bool negative, std::string_view digits, char pad, int width)
    {
        // A negative width asks for a plus sign on values that are not negative. With width 4, -5
        // becomes "-005" padded with zeros and "  -5" with spaces; digits wider than the field are
        // never cut.
        const std::string_view sign = negative ? "-" : width < 0 ? "+" : "";
        const int padding = std::max<int>(0, std::abs(width) - static_cast<int>(digits.size() + sign.size()));
        if (pad == '0')
            Put(sign);
        Put(pad, padding);
        if (pad != '0')
            Put(sign);
        Put(digits);
    }

    void PutInteger(int64_t value, char pad, int width, int base)
    {
        // Only base 10 is signed: in base 16, -1 gives sixteen Fs. Negating as unsigned keeps the
        // lowest int64_t from overflowing.
        const bool negative = base == 10 && value < 0;
        PutMagnitude(negative, negative ? 0 - static_cast<uint64_t>(value) : value, pad,
                     base == 10 ? width : std::abs(width), base);
    }

    void PutMagnitude(bool negative, uint64_t magnitude, char pad, int width, int base)
    {
        // Base 2 needs up to 64 digits. The loop runs at least once, so zero gives "0".
        char digits[64];
        char* first = std::end(digits);
        do {
            *--first = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[magnitude % base];
            magnitude /= base;
        } while (magnitude != 0);
        PutField(negative, {first, std::end(digits)}, pad, width);
    }

    // Only behind a fraction.
    void DropTrailingZeros()
    {
        while (buffer_[length_ - 1] == '0')
            --length_;
        if (buffer_[length_ - 1] == '.')
            --length_;
    }

    char* Finish()
    {
        buffer_[length_] = 0;
        return buffer_;
    }

private:
    char* buffer_;
    int length_ = 0;
};

bool IsGeneral(int decimals)
{
    return decimals == kGeneralForm || decimals == kShortGeneralForm;
}

int DecimalExponent(double x)
{
    // Zero is set apart because its logarithm is minus infinity, which has no int value.
    return x == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(x))));
}

void PutWholePart(NumberWriter& out, bool negative, double magnitude, char pad, int width)
{
    // From 2^63 on, the value might not fit the integer path, so the library writes it; the
    // largest double has 309 digits.
    if (magnitude < 0x1p63) {
        out.PutMagnitude(negative, static_cast<uint64_t>(magnitude), pad, width, 10);
        return;
    }
    char digits[320];
    const auto written = std::to_chars(digits, std::end(digits), magnitude, std::chars_format::fixed, 0);
    out.PutField(negative, {digits, written.ptr}, pad, width);
}

void PutFixed(NumberWriter& out, double x, int width, int decimals, char pad)
{
    const bool general = IsGeneral(decimals);
    // The general forms aim at ten or seven significant digits: 123.456 has exponent 2, so
    // kGeneralForm gives 7 decimals, whose trailing zeros are dropped later.
    if (general)
        decimals = std::max(0, (decimals == kGeneralForm ? 9 : 6) - DecimalExponent(x));

    // Half a unit of the last place is added before the split, so a carry reaches the whole part:
    // 1.996 with 2 decimals becomes 2.001 and prints as 2.00.
    const double magnitude = std::fabs(x) + 0.5 / std::pow(10.0, decimals);
    PutWholePart(out, x < 0, magnitude, pad, width);
    if (decimals == 0)
        return;

    out.Put('.');
    double fraction = magnitude - std::floor(magnitude);
    for (int place = 0; place < decimals; ++place) {
        fraction *= 10;
        const int digit = static_cast<int>(fraction);
        out.Put(static_cast<char>('0' + digit));
        fraction -= digit;
    }
    if (general)
        out.DropTrailingZeros();
}

void PutExponential(NumberWriter& out, double x, int width, int decimals, char pad)
{
    constexpr int kSmallestExactPower = -307; // below it the power of ten itself loses digits, and then vanishes
    int exponent = DecimalExponent(x);
    double mantissa =
        exponent >= kSmallestExactPower ? x / std::pow(10.0, exponent) : x * 1e100 / std::pow(10.0, exponent + 100);
    // The exponent comes from a rounded logarithm and can be one too low, which leaves a mantissa
    // of ten or more.
    if (std::fabs(mantissa) >= 10) {
        mantissa /= 10;
        ++exponent;
    }
    // The width covers only the mantissa's whole part, so 12340 with -2 decimals and width 0 gives
    // "1.23e+04".
    PutFixed(out, mantissa, width, std::abs(decimals), pad);
    out.Put(exponent < 0 ? "e-" : "e+");
    out.PutInteger(std::abs(exponent), '0', 2, 10);
}

} // namespace

char* IntToStr(char* buffer, int64_t value, int base)
{
    return IntToStrPad(buffer, value, ' ', 0, base);
}

char* IntToStrPad(char* buffer, int64_t value, char pad, int width, int base)
{
    NumberWriter out(buffer);
    out.PutInteger(value, pad, width, base);
    return out.Finish();
}

char* FloatToStr(char* buffer, double value, int width, int decimals, char pad)
{
    NumberWriter out(buffer);
    pad &= 0x7F;
    const double magnitude = std::fabs(value);
    // NaN and infinity are taken out first, as the digit code needs a finite value; they ignore
    // the width.
    if (std::isnan(value))
        out.Put("NAN");
    else if (std::isinf(value))
        out.Put(value < 0 ? "-INF" : "INF");
    else if (decimals < 0 || (IsGeneral(decimals) && value != 0 && (magnitude < 0.0001 || magnitude >= 1000000)))
        PutExponential(out, value, width, decimals, pad);
    else
        PutFixed(out, value, width, decimals, pad);
    return out.Finish();
}

} // namespace fw
