/*
 * Turns the characters of a literal into a Value by scanning forward from the caller's position,
 * which is left behind the literal. Decimal text is scanned once while its digits are gathered
 * into an integer; short plain fractions are finished from that integer, and longer or exponent
 * forms are read again from the start as floats. Strings are cut at the closing quote first and
 * have escapes resolved afterwards, into a buffer whose first byte holds the length.
 */
#include "firmware/interpreter/literals.h"

#include "common/text/ascii.h"
#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/evaluator.h"

#include <algorithm>

namespace fw {

using common::HexDigitValue;
using common::IsDigit;
using common::ToUpper;

namespace {

constexpr int kMaxNumberLength = 30;
constexpr int kMaxExactLength = 17; // so few digits fit an integer, which one division turns into the float
constexpr int kInfiniteExponent = 400;

bool ContinuesNumber(uint8_t c)
{
    return IsDigit(c) || c == '.' || c == 'E' || c == 'e' || c == '+' || c == '-';
}

// An exponent above 308 overflows to infinity, so dividing by the result gives 0.
double PowerOfTen(int exponent)
{
    double power = 1;
    for (; exponent > 0; --exponent)
        power *= 10;
    return power;
}

double ScaleByExponent(double value, Text p, Text end)
{
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    int exponent = 0;
    // The cap keeps the int from overflowing on a long exponent and bounds the loop in PowerOfTen;
    // 10^400 is already infinite as a double.
    for (; p < end && IsDigit(*p); ++p)
        exponent = std::min(exponent * 10 + (*p - '0'), kInfiniteExponent);
    // Without this, 0E400 would be 0 times infinity, which is NaN.
    if (value == 0)
        return 0;
    return negative ? value / PowerOfTen(exponent) : value * PowerOfTen(exponent);
}

// For 2.5E3 the value is 2, then 2 + 5/10, and the exponent makes it 2500.
double ParseDigitByDigit(Text p, Text end)
{
    double value = 0;
    for (; p < end && IsDigit(*p); ++p)
        value = value * 10 + (*p - '0');
    if (p < end && *p == '.') {
        double place = 1;
        for (++p; p < end && IsDigit(*p); ++p) {
            place *= 10;
            value += (*p - '0') / place;
        }
    }
    return p < end && ToUpper(*p) == 'E' ? ScaleByExponent(value, p + 1, end) : value;
}

uint8_t NonNullCode(int code)
{
    // Only the low byte is kept, so \256 is refused just as \000 is.
    if ((code & 0xFF) == 0)
        StandardError(Err::IllegalEscape);
    return static_cast<uint8_t>(code);
}

// `rest` begins behind the backslash and is not empty.
uint8_t ReadEscape(std::string_view& rest)
{
    static constexpr std::string_view escape_chars = "\\abefnqrtv";
    static constexpr std::string_view escape_values = "\\\a\b\033\f\n\"\r\t\v";

    // Near the end of the literal this is shorter than three characters, and the numeric forms are
    // then passed over.
    const std::string_view code = rest.substr(0, 3);
    if (code.size() == 3 && std::ranges::all_of(code, IsDigit<char>)) {
        rest.remove_prefix(3);
        return NonNullCode((code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0'));
    }
    // \&41 gives 4 * 16 + 1 = 65, the same character as \065.
    if (code.size() == 3 && code[0] == '&' && HexDigitValue(code[1]) >= 0 && HexDigitValue(code[2]) >= 0) {
        rest.remove_prefix(3);
        return NonNullCode(HexDigitValue(code[1]) * 16 + HexDigitValue(code[2]));
    }
    rest.remove_prefix(1);
    // The two tables pair up by position. A character that is not listed stands for itself, so \7
    // without two more digits gives "7".
    const size_t named = escape_chars.find(code[0]);
    return named == std::string_view::npos ? code[0] : escape_values[named];
}

} // namespace

Value ReadDecimalLiteral(Text& p)
{
    const Text start = p;
    int64_t digits = 0;
    int decimals = 0;
    int stops = 0;
    bool has_exponent = false;
    for (; ContinuesNumber(*p) && p - start < kMaxNumberLength; ++p) {
        if (IsDigit(*p)) {
            digits = digits * 10 + (*p - '0');
            decimals += stops > 0;
        } else if (*p == '.') {
            ++stops;
        } else {
            has_exponent = true;
        }
    }
    if (stops == 0 && !has_exponent)
        return Value::Integer(digits);
    // 3.25 arrives as digits 325 and decimals 2, and 325 / 100 is rounded just once. The length
    // compared includes the full stop.
    if (stops == 1 && !has_exponent && p - start <= kMaxExactLength)
        return Value::Float(static_cast<double>(digits) / PowerOfTen(decimals));
    return Value::Float(ParseDigitByDigit(start, p));
}

// The length counts the letter, so "H1F" gives 31 and 3, while "H" alone gives 0 and 1. A digit
// too large for the radix ends the number: "B102" gives 2 and 3.
RadixNumber ParseRadixNumber(std::string_view text)
{
    const char letter = text.empty() ? 0 : ToUpper(text[0]);
    const int bits = letter == 'H' ? 4 : letter == 'O' ? 3 : letter == 'B' ? 1 : 0;
    if (bits == 0)
        return {0, 0};
    uint64_t value = 0;
    size_t length = 1;
    for (; length < text.size(); ++length) {
        const int digit = HexDigitValue(text[length]);
        if (digit < 0 || digit >= 1 << bits)
            break;
        value = value << bits | digit;
    }
    return {static_cast<int64_t>(value), static_cast<int>(length)};
}

Value ReadRadixLiteral(Text& p)
{
    const RadixNumber number = ParseRadixNumber(TextView(p + 1));
    if (number.length == 0)
        error("Type prefix");
    p += 1 + number.length;
    return Value::Integer(number.value);
}

uint8_t* StoreUnescaped(uint8_t* destination, std::string_view characters)
{
    int length = 0;
    while (!characters.empty()) {
        uint8_t c = characters.front();
        characters.remove_prefix(1);
        // A backslash that ends the literal has nothing to escape and is stored as it is.
        if (c == '\\' && !characters.empty())
            c = ReadEscape(characters);
        // Tested before the write, so the destination needs kMaxStringLength + 1 bytes, the length
        // byte included.
        if (length == kMaxStringLength)
            error("String too long");
        destination[++length] = c;
    }
    destination[0] = static_cast<uint8_t>(length);
    return destination;
}

Value ReadStringLiteral(Text& p)
{
    const Text first = p + 1;
    Text end = first;
    // A backslash does not shield a quote here; \q is the escape that puts one into a string.
    while (*end != '"' && *end != 0)
        ++end;
    // Without a closing quote the literal runs to the terminating zero, and `p` stays on it so
    // that the caller sees the end.
    p = *end ? end + 1 : end;
    const std::string_view characters = TextView(first, end);
    return Value::String(OptionEscape ? StoreUnescaped(NewTempString(), characters) : TempString(characters));
}

} // namespace fw
