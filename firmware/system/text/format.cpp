/*
 * Carries out FORMAT$, which writes a number through a template with one "%" specification.
 * fun_format has CheckedTemplate find the "%", Parse split what follows it, Convert write the bare
 * number straight behind the leading text, and Dress add sign and padding in place; the free text
 * behind comes last. format_decexp, format_exp and format_striptz do the work for the exponent
 * forms and work on a buffer of the caller's.
 */
#include "firmware/system/text/format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "common/text/ascii.h"
#include "firmware/interpreter/basic.h"

namespace fw {
namespace {

constexpr int kResultSize = 512;
constexpr int kMaxWidth = 250;
constexpr int kMaxPrecision = 30;
constexpr int kDefaultPrecision = 4;
constexpr int kMaxFlags = 7;
constexpr std::string_view kFlagCharacters = " +-0";

bool IsConversion(char c)
{
    return c == 'e' || c == 'E' || c == 'f' || c == 'g' || c == 'G' || c == 'l';
}

// What stands between "%" and the conversion letter, or "l".
bool IsSpecificationCharacter(char c)
{
    return kFlagCharacters.find(c) != std::string_view::npos || c == '.' || common::IsDigit(c);
}

// The position of the "%", after the template has been checked.
size_t CheckedTemplate(std::string_view format)
{
    const size_t percent = format.find('%');
    if (format.empty() || percent == std::string_view::npos)
        error("Format specification not found");
    // This rules out "%%" as well, so a template cannot produce a percent sign.
    if (format.find('%', percent + 1) != std::string_view::npos)
        error("Only one format specifier (@) allowed", '%');
    for (size_t i = percent + 1; i < format.size(); ++i) {
        // An "l" ends the check too; Parse skips it and takes the character after it, if there is
        // one, as the conversion.
        if (IsConversion(format[i]))
            return percent;
        if (!IsSpecificationCharacter(format[i]))
            error("Illegal character in format specification");
    }
    error("Format specification not found");
}

struct Specification {
    // Like `tail`, a view into the template, which must outlive this.
    std::string_view flags;
    int width = 0;
    int precision = kDefaultPrecision;
    char conversion = 'f';
    std::string_view tail; // the free text behind the conversion

    bool Has(char flag) const { return flags.find(flag) != std::string_view::npos; }
};

int ReadNumber(std::string_view& text, int limit)
{
    int number = 0;
    while (!text.empty() && common::IsDigit(text.front())) {
        // The cap keeps any run of digits from overflowing: the largest step is 100000 * 10 + 9.
        // All digits are consumed even beyond the limit, and none at all gives 0, so "%.f" has no
        // decimals while "%f" has four.
        number = std::min(number * 10 + (text.front() - '0'), 100000);
        text.remove_prefix(1);
    }
    return std::min(number, limit);
}

// "%-8.2fkg" gives the flags "-", width 8, precision 2, conversion 'f' and the tail "kg". Leading
// zeros count as flags, so "%05f" is the flag "0" and width 5.
Specification Parse(std::string_view text)
{
    Specification spec;
    size_t flags = 0;
    while (flags < text.size() && kFlagCharacters.find(text[flags]) != std::string_view::npos)
        ++flags;
    // Flags beyond the seventh are skipped but have no effect.
    spec.flags = text.substr(0, std::min<size_t>(flags, kMaxFlags));
    text.remove_prefix(flags);
    spec.width = ReadNumber(text, kMaxWidth);
    if (!text.empty() && text.front() == '.') {
        text.remove_prefix(1);
        spec.precision = ReadNumber(text, kMaxPrecision);
    }
    if (!text.empty() && text.front() == 'l')
        text.remove_prefix(1);
    if (!text.empty()) {
        spec.conversion = text.front();
        text.remove_prefix(1);
    }
    spec.tail = text;
    return spec;
}

char* FixedForm(char* buffer, double x, int decimals)
{
    return FloatToStr(buffer, x, 0, decimals, ' ');
}

// The number in the form that the conversion asks for, without the sign that the flags add.
void Convert(char* text, double x, const Specification& spec)
{
    // The exponent forms need a logarithm that fits an int, which an infinity or NaN does not
    // give. The fixed form leaves them to FloatToStr.
    if (!std::isfinite(x) && spec.conversion != 'f') {
        std::strcpy(text, std::isnan(x) ? "NAN" : x < 0 ? "-INF" : "INF");
        return;
    }
    switch (spec.conversion) {
    case 'e':
    case 'E': format_exp(text, x, spec.precision, false); break;
    case 'g':
    case 'G': {
        // For 'g' the precision counts significant digits. 1234.5 with six has exponent 3, so two
        // decimals: 1234.50, stripped to 1234.5. An exponent below -4, as in 0.00001234, takes the
        // exponential form.
        const int significant = std::max(spec.precision, 1);
        const int exponent = x == 0 ? 0 : format_decexp(std::fabs(x));
        if (exponent >= -4 && exponent < significant) {
            FixedForm(text, x, std::max(significant - 1 - exponent, 0));
            format_striptz(text);
        } else {
            format_exp(text, x, significant - 1, true);
        }
        break;
    }
    default: FixedForm(text, x, spec.precision);
    }
    if (spec.conversion == 'E' || spec.conversion == 'G')
        std::replace(text, text + std::strlen(text), 'e', 'E');
}

// The sign that the flags ask for, and the padding to the width.
void Dress(char* text, double x, const Specification& spec)
{
    // '+' wins over ' ', and a negative number keeps its own sign.
    if (text[0] != '-' && (spec.Has('+') || spec.Has(' '))) {
        std::memmove(text + 1, text, std::strlen(text) + 1);
        text[0] = spec.Has('+') ? '+' : ' ';
    }
    const int length = static_cast<int>(std::strlen(text));
    const int fill = spec.width - length;
    // A number wider than the width is kept whole.
    if (fill <= 0)
        return;
    // Tested before the zeros, so '-' overrides '0'.
    if (spec.Has('-')) {
        std::memset(text + length, ' ', fill);
        text[length + fill] = 0;
        return;
    }
    // Zeros go behind a sign; an infinity or NaN is never padded with them.
    const bool zeros = spec.Has('0') && std::isfinite(x);
    // With "%+08.2f", 5.5 is "+5.50" by now; three zeros go in at position 1 and make "+0005.50".
    // The move below includes the terminator.
    const int at = zeros && (text[0] == ' ' || text[0] == '+' || text[0] == '-') ? 1 : 0;
    std::memmove(text + at + fill, text + at, length - at + 1);
    std::memset(text + at, zeros ? '0' : ' ', fill);
}

} // namespace

// The power of ten of the first digit, for a finite x above 0: 1234 gives 3. The logarithm can be
// rounded across a whole number near a power of ten, so the result is checked against the powers
// on both sides.
int format_decexp(double x)
{
    const int power = static_cast<int>(std::floor(std::log10(x)));
    if (x < std::pow(10.0, power))
        return power - 1;
    if (x >= std::pow(10.0, power + 1))
        return power + 1;
    return power;
}

char* format_exp(char* buffer, double x, int decimals, bool strip)
{
    int exponent = x == 0 ? 0 : format_decexp(std::fabs(x));
    FixedForm(buffer, x / std::pow(10.0, exponent), decimals);
    // Rounding may carry into a new digit: 9.96 with one place is 10.0, which is 1.0 of the next power.
    const char* digits = buffer + (buffer[0] == '-');
    // One digit stands before the point after scaling, so "10" at the start can only come from
    // such a carry.
    if (digits[0] == '1' && digits[1] == '0') {
        ++exponent;
        FixedForm(buffer, x / std::pow(10.0, exponent), decimals);
    }
    // Has to precede the exponent, whose own zeros would otherwise be stripped.
    if (strip)
        format_striptz(buffer);
    char* end = buffer + std::strlen(buffer);
    *end++ = 'e';
    IntToStrPad(end, exponent, '0', -3);
    return buffer;
}

void format_striptz(char* text)
{
    // Without a point the zeros belong to the whole number, as in 100. With one, the loop below
    // stops there at the latest: "2.500" becomes "2.5" and "3.000" becomes "3".
    if (!std::strchr(text, '.'))
        return;
    char* end = text + std::strlen(text);
    while (end[-1] == '0')
        *--end = 0;
    if (end[-1] == '.')
        end[-1] = 0;
}

// FORMAT$(number [, template$])
void fun_format()
{
    const ArgumentItems items = MakeCommaSeparatedArgs(ep, 3);
    // The comma is an item too: one item is the number alone, three include a template at index 2,
    // and an even count means a missing part.
    if (items.count() % 2 == 0)
        SyntaxError();
    const std::string_view format = items.count() == 3 ? std::string_view(getCstring(items[2])) : "%g";
    const size_t percent = CheckedTemplate(format);
    const double x = getnumber(items[0]);
    const Specification spec = Parse(format.substr(percent + 1));

    char* result = GetTempArray<char>(kResultSize);
    std::memcpy(result, format.data(), percent);
    char* number = result + percent;
    Convert(number, x, spec);
    Dress(number, x, spec);
    const size_t length = std::strlen(result);
    // Checked before the tail is copied, with the leading text already in `length`.
    if (length + spec.tail.size() > kMaxStringLength)
        error("String too long");
    std::memcpy(result + length, spec.tail.data(), spec.tail.size());
    ReturnString({result, length + spec.tail.size()});
}

} // namespace fw
