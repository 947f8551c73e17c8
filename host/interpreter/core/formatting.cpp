/*
 * Turns doubles and 64-bit integers into text and text back into numbers for the interpreter's
 * printing, STR$, FORMAT$ and number parsing. The decimal output rests on FormatFixed, which wraps
 * std::to_chars, and on ToScientific, which scales a magnitude and calls FormatFixed for its
 * mantissa. The STR$ and FORMAT$ paths split a number into sign and magnitude, make digits from
 * the magnitude, and join sign, padding and digits last, so that padding can go on either side of
 * the sign. FORMAT$ parsing consumes a string view from the front, so its Take functions must run
 * in the order of the text. Nothing here keeps state between calls.
 */
#include "host/interpreter/core/formatting.h"

#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/syntax.h"

#include <charconv>

namespace host {
namespace {

constexpr int kPrintDecimals = 10;
constexpr int kMaxDecimals = 512;
// The largest double has 309 digits before the point, and a minus sign makes 310.
constexpr int kMaxIntegerDigits = 310; // of a double, with its sign
constexpr int kDefaultPrecision = 6;

// Below this a power of ten is no longer a normal double.
constexpr int kSmallestExponent = -300;

// Touches only text with a point, so "100" keeps its zeros, while "2.500" becomes "2.5" and
// "3.000" first "3." and then "3".
std::string WithoutTrailingZeros(std::string digits)
{
    if (digits.find('.') != kNotFound) {
        digits.erase(digits.find_last_not_of('0') + 1);
        if (digits.back() == '.')
            digits.pop_back();
    }
    return digits;
}

// For a magnitude that is not finite.
std::string NameOfNonNumber(double magnitude)
{
    return std::isnan(magnitude) ? "NaN" : "Infinity";
}

// Zero is answered apart because log10(0) is minus infinity, which cannot be cast to an int. Close
// to a power of ten the logarithm may round to the wrong side; ToScientific corrects for that.
int DecimalExponent(double magnitude)
{
    return magnitude > 0 ? static_cast<int>(std::floor(std::log10(magnitude))) : 0;
}

struct Scientific {
    std::string mantissa;
    int exponent;

    std::string Text(char letter) const
    {
        // The exponent has a sign and at least two digits: 5 gives "e+05" and -300 gives "e-300".
        return mantissa + letter + (exponent < 0 ? '-' : '+') + FormatIntegerInBase(std::abs(exponent), 10, 2);
    }
};

Scientific ToScientific(double magnitude, int64_t decimals)
{
    int exponent = DecimalExponent(magnitude);
    // For 1E-310 this divides by 1E-300 and then by 1E-10, since 1E-310 itself would be a divisor
    // with lost precision.
    double mantissa = exponent < kSmallestExponent
                          ? magnitude / std::pow(10.0, kSmallestExponent) / std::pow(10.0, exponent - kSmallestExponent)
                          : magnitude / std::pow(10.0, exponent);
    const std::string digits = FormatFixed(mantissa, decimals);
    // Rounding can carry the mantissa to ten: 9.996 with two decimals reads "10.00", so it becomes
    // 0.9996 with the exponent one higher and prints as "1.00".
    if (digits.starts_with("10")) {
        mantissa /= 10;
        ++exponent;
    } else if (digits.starts_with('0') && magnitude > 0) {
        // A leading 0 means that the logarithm was rounded up to the next power. Zero itself is
        // left out, as no scaling would give it another first digit.
        mantissa *= 10;
        --exponent;
    }
    return {FormatFixed(mantissa, decimals), exponent};
}

// As many of the character as bring `length` up to `width`.
std::u16string Padding(size_t length, int64_t width, char16_t fill)
{
    if (width <= static_cast<int64_t>(length) || !CheckAllocation(width, sizeof(char16_t)))
        return {};
    // The test above guarantees width > length, so the unsigned subtraction cannot wrap.
    return std::u16string(width - length, fill);
}

int64_t Magnitude(int64_t n)
{
    // The smallest integer has no positive counterpart and std::abs of it is undefined, so it
    // becomes the largest integer.
    return n == kIndefiniteInteger ? std::numeric_limits<int64_t>::max() : std::abs(n);
}

std::string StrDigits(double magnitude, std::optional<int64_t> decimals)
{
    if (!std::isfinite(magnitude))
        return NameOfNonNumber(magnitude);
    if (!decimals)
        return FormatNumber(magnitude);
    if (*decimals >= 0)
        return FormatFixed(magnitude, *decimals);
    // Negative decimals give the count for the mantissa: 1234 with -3 is "1.234e+03".
    return ToScientific(magnitude, Magnitude(*decimals)).Text('e');
}

// One "%" conversion of FORMAT$.
struct Conversion {
    // A view into the format text, which must outlive the conversion.
    std::u16string_view flags;
    int64_t width = 0;
    int64_t precision = kDefaultPrecision;
    char16_t letter = 'g';

    bool Has(char16_t flag) const { return flags.find(flag) != kNotFound; }
};

// Saturates, so that an absurd width stays absurd.
int64_t TakeCount(std::u16string_view& text)
{
    int64_t count = 0;
    // Clamping at each digit keeps count within an int, so count * 10 cannot overflow 64 bits.
    // Without digits the result is 0, which makes "%.f" a precision of 0.
    for (; !text.empty() && IsDigitChar(text.front()); text.remove_prefix(1))
        count = ClampToInt(count * 10 + (text.front() - '0'));
    return count;
}

// `text` starts after the "%".
Conversion TakeConversion(std::u16string_view& text)
{
    Conversion conversion;
    // A leading 0 is taken as a flag and not as part of the width: "%08.3f" gives the flag "0",
    // width 8, precision 3 and letter f.
    conversion.flags = text.substr(0, text.find_first_not_of(u"-+ 0#"));
    text.remove_prefix(conversion.flags.size());
    conversion.width = TakeCount(text);
    if (text.starts_with(u'.')) {
        text.remove_prefix(1);
        conversion.precision = TakeCount(text);
    }
    // A format that ends before its letter keeps the default 'g'. Any character is accepted here;
    // ConversionDigits treats those it does not know as 'g'.
    if (!text.empty()) {
        conversion.letter = text.front();
        text.remove_prefix(1);
    }
    return conversion;
}

// Takes literal text, in which "%%" is a per cent sign. With `stop_at_conversion` it ends before a lone "%".
std::u16string TakeLiteral(std::u16string_view& text, bool stop_at_conversion)
{
    std::u16string literal;
    while (!text.empty()) {
        const bool doubled = text.starts_with(u"%%");
        if (stop_at_conversion && text.front() == '%' && !doubled)
            break;
        // Of a doubled sign one "%" is copied and two are consumed.
        literal += text.front();
        text.remove_prefix(doubled ? 2 : 1);
    }
    return literal;
}

// The precision counts significant digits, not decimals. With 6, 1234.5 has exponent 3 and so 2
// decimals, "1234.50", tidied to "1234.5"; 1234567 has exponent 6, which is too large, and becomes
// "1.23457e+06".
std::string GeneralDigits(double magnitude, const Conversion& conversion)
{
    const auto tidy = [&](const std::string& digits) {
        return conversion.Has('#') ? digits : WithoutTrailingZeros(digits);
    };
    const int64_t precision = std::max<int64_t>(conversion.precision, 1);
    const int exponent = DecimalExponent(magnitude);
    if (exponent >= -4 && exponent < precision)
        return tidy(FormatFixed(magnitude, precision - exponent - 1));

    Scientific scientific = ToScientific(magnitude, precision - 1);
    // Tidied before the exponent is attached, or the zero at the end of "e+10" would be stripped
    // as well.
    scientific.mantissa = tidy(scientific.mantissa);
    return scientific.Text(conversion.letter == 'G' ? 'E' : 'e');
}

// Gives digits without a sign, which ConversionSign supplies. The hexadecimal cases take x itself
// instead of the magnitude, because a negative number shows as its 64-bit pattern: -1 is sixteen
// f's.
std::string ConversionDigits(double x, const Conversion& conversion)
{
    const double magnitude = std::abs(x);
    if (!std::isfinite(magnitude))
        return NameOfNonNumber(magnitude);
    switch (conversion.letter) {
    case 'f':
    case 'F': return FormatFixed(magnitude, conversion.precision);
    case 'e':
    case 'E': return ToScientific(magnitude, conversion.precision).Text(static_cast<char>(conversion.letter));
    case 'd':
    // Rounds as a double and not through an integer, so 1E20 still shows all its digits.
    case 'i': return FormatFixed(std::round(magnitude), 0);
    case 'x': return common::LowerCase(FormatIntegerInBase(RoundHalfAway(x), 16));
    case 'X': return FormatIntegerInBase(RoundHalfAway(x), 16);
    default: return GeneralDigits(magnitude, conversion);
    }
}

std::u16string ConversionSign(double x, const Conversion& conversion)
{
    // The bit pattern of a hexadecimal conversion already includes the sign.
    if (common::ToUpper(conversion.letter) == 'X')
        return {};
    if (x < 0)
        return u"-";
    return conversion.Has('+') ? u"+" : conversion.Has(' ') ? u" " : u"";
}

std::u16string Convert(double x, const Conversion& conversion)
{
    const std::u16string sign = ConversionSign(x, conversion);
    const std::u16string digits = common::BytesToText(ConversionDigits(x, conversion));
    const size_t length = sign.size() + digits.size();
    // The '-' flag is tested first and so wins over '0'.
    if (conversion.Has('-'))
        return sign + digits + Padding(length, conversion.width, ' ');
    // Zeros go between sign and digits: -3.5 under "%07.2f" is "-003.50".
    if (conversion.Has('0'))
        return sign + Padding(length, conversion.width, '0') + digits;
    return Padding(length, conversion.width, ' ') + sign + digits;
}

// What a number that from_chars found out of range stands for.
double Overflowed(std::string_view number)
{
    // from_chars reports one error for too large and too small and leaves its result unset, so the
    // text has to tell: "1e-400" becomes 0 and "1e400" infinity. Without an exponent, a point as
    // the first character after any zeros means a tiny number.
    const size_t e = number.find_first_of("eE");
    const bool tiny = e != kNotFound ? number[e + 1] == '-' : number[number.find_first_not_of('0')] == '.';
    return tiny ? 0 : std::numeric_limits<double>::infinity();
}

} // namespace

std::string FormatFixed(double x, int64_t decimals)
{
    // Room for the longest integer part with its sign, the point and the most decimals. With the
    // clamp below, to_chars cannot run out of space, so its error code needs no test.
    char buffer[kMaxIntegerDigits + 1 + kMaxDecimals];
    const auto written = std::to_chars(std::begin(buffer), std::end(buffer), x, std::chars_format::fixed,
                                       static_cast<int>(std::clamp<int64_t>(decimals, 0, kMaxDecimals)));
    return {buffer, written.ptr};
}

std::string FormatNumber(double x)
{
    if (std::isnan(x))
        return "NaN";
    if (std::isinf(x))
        return x > 0 ? "+Infinity" : "-Infinity";
    // Never an exponent: ten decimals, correctly rounded, so 1/3 is 0.3333333333, 1234567.1 is 1234567.1000000001
    // and 1E-11 is 0.
    if (x == std::floor(x) && FitsInteger(x))
        return std::to_string(TruncateToInteger(x));
    // Also reached by whole numbers beyond 64 bits, whose ten zero decimals are then stripped.
    return WithoutTrailingZeros(FormatFixed(x, kPrintDecimals));
}

std::string FormatPrintNumber(double x)
{
    return (x >= 0 ? " " : "") + FormatNumber(x);
}

std::string FormatValueNumber(const InterpValue& value)
{
    return value.IsInteger() ? std::to_string(value.integer) : FormatNumber(value.number);
}

std::string PrintTextOfValue(const InterpValue& value)
{
    // The sign is read from value.number even for an integer, so that field must carry the sign
    // there too.
    return (value.number >= 0 ? " " : "") + FormatValueNumber(value);
}

std::u16string FormatStrNumber(double x, int64_t width, std::optional<int64_t> decimals, char16_t pad)
{
    const std::u16string sign = x < 0 ? u"-" : width < 0 ? u"+" : u"";
    const std::u16string digits = common::BytesToText(StrDigits(std::abs(x), decimals));
    // The width covers only the sign and the part before the point or exponent, so columns line up
    // at the point: 3.14159 with width 4 and 2 decimals is three spaces and "3.14".
    const size_t integer_digits = std::min(digits.find_first_of(u".e"), digits.size());
    const std::u16string padding = Padding(sign.size() + integer_digits, Magnitude(width), pad);
    // Spaces go before the sign, any other fill after it: -5 with width 4 and pad "0" is "-005".
    return pad == ' ' ? padding + sign + digits : sign + padding + digits;
}

std::u16string FormatWithFormat(double x, std::u16string_view format)
{
    std::u16string text = TakeLiteral(format, true);
    // A format without a conversion is returned as literal text, and x does not appear.
    if (format.empty())
        return text;
    format.remove_prefix(1);
    text += Convert(x, TakeConversion(format));
    // Later conversions stay as they are written: 3 under "%d of %d" gives "3 of %d".
    return text + TakeLiteral(format, false);
}

std::string FormatIntegerInBase(int64_t value, int base, int64_t width)
{
    // The longest results are 64 binary digits, or a sign and fewer digits in another base.
    char buffer[1 + std::numeric_limits<uint64_t>::digits];
    const bool as_pattern = base == 2 || base == 8 || base == 16;
    const auto written = as_pattern
                             ? std::to_chars(std::begin(buffer), std::end(buffer), static_cast<uint64_t>(value), base)
                             : std::to_chars(std::begin(buffer), std::end(buffer), value, base);
    const std::string digits = common::UpperCase({buffer, written.ptr});
    return common::TextToBytes(Padding(digits.size(), width, '0')) + digits;
}

int64_t ReverseBits(int64_t value, int count)
{
    // Unsigned, so that shifting a negative value brings in zeros. With count 3, 6 (binary 110)
    // gives 3 (binary 011).
    auto remaining = static_cast<uint64_t>(value);
    uint64_t reversed = 0;
    for (int i = 0; i < count; ++i, remaining >>= 1)
        reversed = reversed << 1 | (remaining & 1);
    return static_cast<int64_t>(reversed);
}

double ParseDecimalNumber(std::u16string_view text)
{
    text = TrimSpaces(text);
    const bool negative = text.starts_with(u'-');
    // from_chars does not accept a plus sign, so the sign is taken off here and applied at the
    // end.
    if (negative || text.starts_with(u'+'))
        text.remove_prefix(1);

    // Cutting the text here also keeps "inf" and "nan" from being numbers.
    const std::string number = common::TextToBytes(text.substr(0, text.find_first_not_of(u"0123456789.eE+-")));
    // A second sign is no number: from_chars would accept the minus left over from "--5".
    if (number.starts_with('-'))
        return 0;
    // Stays 0 when from_chars finds no number. Text after a valid start is ignored, so "12.5.7" is
    // 12.5.
    double x = 0;
    const auto read = std::from_chars(number.data(), number.data() + number.size(), x);
    if (read.ec == std::errc::result_out_of_range)
        x = Overflowed({number.data(), read.ptr});
    return negative ? -x : x;
}

int BaseOfPrefixLetter(char16_t letter)
{
    switch (common::ToUpper(letter)) {
    case 'H': return 16;
    case 'O': return 8;
    case 'B': return 2;
    default: return 0;
    }
}

// Leaves `position` at the first character that is not a digit of the base; if it has not moved,
// there were no digits and the result is 0. Higher digits drop out by wrapping, so of 17
// hexadecimal digits the last 16 count.
int64_t ParseDigitsInBase(std::u16string_view text, size_t& position, int base)
{
    int64_t value = 0;
    for (; position < text.size(); ++position) {
        const int digit = common::HexDigitValue(text[position]);
        if (digit < 0 || digit >= base)
            break;
        value = WrappingAdd(WrappingMultiply(value, base), digit);
    }
    return value;
}

} // namespace host
