// MATH(C_...): complex numbers in single precision, packed into one integer so that programs can keep them in
// integer variables and arrays.
#include <bit>
#include <cmath>
#include <complex>

#include "common/text/ascii.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/numeric_functions.h"
#include "firmware/statements/math/math_forms.h"
#include "firmware/statements/math/math_functions.h"

namespace fw {
namespace {

using Complex = std::complex<float>;

int64_t Pack(Complex z)
{
    const uint64_t real = std::bit_cast<uint32_t>(z.real());
    const uint64_t imaginary = std::bit_cast<uint32_t>(z.imag());
    return static_cast<int64_t>(imaginary << 32 | real);
}

Complex Unpack(int64_t packed)
{
    const auto bits = static_cast<uint64_t>(packed);
    return {std::bit_cast<float>(static_cast<uint32_t>(bits)), std::bit_cast<float>(static_cast<uint32_t>(bits >> 32))};
}

Complex Operand(Text text)
{
    return Unpack(getinteger(text));
}

// Smith's method, in double precision, which keeps the intermediate values in range.
Complex Divide(Complex dividend, Complex divisor)
{
    const double a = dividend.real(), b = dividend.imag(), c = divisor.real(), d = divisor.imag();
    if (std::fabs(d) <= std::fabs(c)) {
        const double r = d / c, denominator = c + d * r;
        return {static_cast<float>((a + b * r) / denominator), static_cast<float>((b - a * r) / denominator)};
    }
    const double r = c / d, denominator = d + c * r;
    return {static_cast<float>((a * r + b) / denominator), static_cast<float>((b * r - a) / denominator)};
}

struct Unary {
    const char* keyword;
    Complex (*function)(Complex);
};

constexpr Unary kUnary[] = {
    {"CONJ", [](Complex z) { return std::conj(z); }},
    {"ASINH", [](Complex z) { return std::asinh(z); }},
    {"ACOSH", [](Complex z) { return std::acosh(z); }},
    {"ATANH", [](Complex z) { return std::atanh(z); }},
    {"ACOS", [](Complex z) { return std::acos(z); }},
    {"ASIN", [](Complex z) { return std::asin(z); }},
    {"ATAN", [](Complex z) { return std::atan(z); }},
    {"SIN", [](Complex z) { return std::sin(z); }},
    {"COS", [](Complex z) { return std::cos(z); }},
    {"TAN", [](Complex z) { return std::tan(z); }},
    {"SINH", [](Complex z) { return std::sinh(z); }},
    {"COSH", [](Complex z) { return std::cosh(z); }},
    {"TANH", [](Complex z) { return std::tanh(z); }},
    {"EXP", [](Complex z) { return std::exp(z); }},
    {"LOG", [](Complex z) { return std::log(z); }},
    {"SQRT", [](Complex z) { return std::sqrt(z); }},
    {"PROJ", [](Complex z) { return std::proj(z); }},
    {"ABS", [](Complex z) { return Complex(std::hypot(z.real(), z.imag()), 0); }},
};

struct Binary {
    const char* keyword;
    Complex (*function)(Complex, Complex);
};

constexpr Binary kBinary[] = {
    {"ADD", [](Complex a, Complex b) { return a + b; }},
    {"MUL",
     [](Complex a, Complex b) {
         return Complex(a.real() * b.real() - a.imag() * b.imag(), a.imag() * b.real() + a.real() * b.imag());
     }},
    {"SUB", [](Complex a, Complex b) { return a - b; }},
    {"DIV", Divide},
    {"POW", [](Complex a, Complex b) { return std::pow(a, b); }},
};

struct Measure {
    const char* keyword;
    double (*function)(Complex);
};

constexpr Measure kMeasures[] = {
    {"REAL", [](Complex z) { return static_cast<double>(z.real()); }},
    {"IMAG", [](Complex z) { return static_cast<double>(z.imag()); }},
    {"MOD", [](Complex z) { return std::sqrt(double{z.real()} * z.real() + double{z.imag()} * z.imag()); }},
    {"PHASE",
     [](Complex z) {
         const double phase = std::atan2(double{z.imag()}, double{z.real()});
         return useoptionangle ? phase * optionangle : phase;
     }},
    {"ARG", [](Complex z) { return static_cast<double>(std::atan2(z.imag(), z.real())); }},
    {"CARG", [](Complex z) { return static_cast<double>(std::atan2(z.imag(), z.real())); }},
};

// MATH(C_CPLX re, im) and MATH(C_POLAR r, angle)
bool TryConstructor(Text text)
{
    const Text cartesian = checkstring(text, "CPLX");
    const Text polar = cartesian ? nullptr : checkstring(text, "POLAR");
    if (!cartesian && !polar)
        return false;
    const Arguments args = ExactArguments(cartesian ? cartesian : polar, 2);
    const double first = args.Number(0);
    const double second = args.Number(1);
    if (cartesian)
        ReturnInteger(Pack(Complex(static_cast<float>(first), static_cast<float>(second))));
    else
        ReturnInteger(Pack(Complex(static_cast<float>(first * std::cos(second / optionangle)),
                                   static_cast<float>(first * std::sin(second / optionangle)))));
    return true;
}

} // namespace

bool TryComplexFunction(Text text)
{
    if (common::ToUpper(text[0]) != 'C' || text[1] != '_')
        return false;
    text += 2;
    if (const Measure* row = MatchKeyword(text, kMeasures)) {
        ReturnFloat(row->function(Operand(text)));
    } else if (const Unary* unary = MatchKeyword(text, kUnary)) {
        ReturnInteger(Pack(unary->function(Operand(text))));
    } else if (const Binary* binary = MatchKeyword(text, kBinary)) {
        const Arguments args = ExactArguments(text, 2);
        const Complex a = Operand(args[0]);
        ReturnInteger(Pack(binary->function(a, Operand(args[1]))));
    } else if (!TryConstructor(text)) {
        SyntaxError();
    }
    return true;
}

} // namespace fw
