// The element-wise forms of MATH. The arrays of one call are walked together, each with its own stride, so any shapes
// with the same number of elements go together.
#include <cmath>
#include <cstring>

#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/numeric_functions.h"
#include "firmware/interpreter/variables.h"
#include "firmware/statements/math/math_forms.h"
#include "firmware/statements/variables/array_commands.h"

namespace fw {
namespace {

// `argument` counts from 1, one more than the index into Arguments. The same goes for Output,
// which also asks for a writable array.
NumberArray Input(Text text, int argument, bool members = true)
{
    return parsenumberarray(text, {.argument = argument, .members = members});
}

NumberArray Output(Text text, int argument, bool members = true)
{
    return parsenumberarray(text, {.argument = argument, .writable = true, .members = members});
}

// Only the number of elements counts: a 2 by 6 array matches a 3 by 4 one.
void RequireSizesMatch(const ArrayShape& a, const ArrayShape& b)
{
    if (a.count != b.count)
        error("Size mismatch");
}

// A number argument that must not be a string.
Value NumberArgument(Text text)
{
    const Value value = DoExpression(text);
    if (!value.IsNumber())
        SyntaxError();
    return value;
}

// Toward zero, as C converts, but with the range checked.
int64_t Truncated(double x)
{
    // Put as a negated condition so that NaN, for which every comparison is false, raises the
    // error too. The upper limit is excluded because 2^63 itself does not fit.
    if (!(x > -0x1p63 - 1 && x < 0x1p63))
        error("Number too large");
    return static_cast<int64_t>(x);
}

// Only `out` is asked for its kind, and `a` and `b` are then read as that same kind. This relies
// on parsearrays returning three arrays of one kind and one element count.
template <typename IntegerOperation, typename FloatOperation>
void Combine(Text text, bool members, IntegerOperation on_integers, FloatOperation on_floats)
{
    const auto [a, b, out] = parsearrays(text, members);
    for (int i = 0; i < out.count; ++i) {
        if (out.is_integer)
            out.integers()[i] = on_integers(a.integers()[i], b.integers()[i]);
        else
            out.floats()[i] = on_floats(a.floats()[i], b.floats()[i]);
    }
}

// Float arrays go through integers and back: 6.9 AND 3.2 becomes 6 AND 3, stored as 2.0. A
// fraction is lost, and a value outside the integer range raises an error.
template <typename Operation>
void CombineBits(Text text, Operation operation)
{
    Combine(text, false, operation,
            [&](double x, double y) { return static_cast<double>(operation(Truncated(x), Truncated(y))); });
}

} // namespace

Arguments ExactArguments(Text text, int count)
{
    return ArgumentsBetween(text, count, count);
}

// Raises the error itself, so callers may use the arguments up to `minimum` without a further
// check; later ones need a look at the size or Has.
Arguments ArgumentsBetween(Text text, int minimum, int maximum)
{
    const Arguments args(text, 16);
    if (args.size() < minimum || args.size() > maximum)
        StandardError(Err::ArgumentCount);
    return args;
}

// MATH C_ADD a(), b(), out()
void MathAdd(Text text)
{
    Combine(
        text, true, [](int64_t x, int64_t y) { return x + y; }, [](double x, double y) { return x + y; });
}

// MATH C_SUB a(), b(), out()
void MathSubtract(Text text)
{
    Combine(
        text, true, [](int64_t x, int64_t y) { return x - y; }, [](double x, double y) { return x - y; });
}

// MATH C_MUL a(), b(), out()
void MathMultiply(Text text)
{
    Combine(
        text, true, [](int64_t x, int64_t y) { return x * y; }, [](double x, double y) { return x * y; });
}

// MATH C_DIV a(), b(), out()
void MathDivide(Text text)
{
    const auto divide = [](int64_t x, int64_t y) {
        // The error comes in the middle of the walk, so results before the zero divisor are
        // already in the output.
        if (y == 0)
            error("Divide by zero");
        return y == -1 ? -x : x / y; // the smallest integer over -1 wraps rather than trapping
    };
    // Only integers raise an error for a zero divisor. Floats follow floating-point rules, where 1
    // / 0 gives infinity.
    Combine(text, true, divide, [](double x, double y) { return x / y; });
}

// MATH C_AND a(), b(), out()
void MathAnd(Text text)
{
    CombineBits(text, [](int64_t x, int64_t y) { return x & y; });
}

// MATH C_OR a(), b(), out()
void MathOr(Text text)
{
    CombineBits(text, [](int64_t x, int64_t y) { return x | y; });
}

// MATH C_XOR a(), b(), out()
void MathXor(Text text)
{
    CombineBits(text, [](int64_t x, int64_t y) { return x ^ y; });
}

// MATH CLAMP in(), low, high, out()
void MathClamp(Text text)
{
    const Arguments args = ExactArguments(text, 4);
    const NumberArray in = Input(args[0], 1);
    const double low = args.Number(1);
    const double high = args.Number(2);
    const NumberArray out = Output(args[3], 4);
    // Equal limits are allowed and set every element to that value.
    if (low > high)
        error("Low limit above high limit");
    RequireSizesMatch(in, out);
    // Integers are compared as integers, because a double cannot hold every value beyond 2^53.
    // With limits 0 and 10, -3 becomes 0 and 12 becomes 10.
    if (in.is_integer && out.is_integer) {
        const int64_t low_integer = FloatToInt64(low);
        const int64_t high_integer = FloatToInt64(high);
        for (int i = 0; i < in.count; ++i) {
            const int64_t x = in.integers()[i];
            out.integers()[i] = x < low_integer ? low_integer : x < high_integer ? x : high_integer;
        }
        return;
    }
    for (int i = 0; i < in.count; ++i) {
        const double x = in.Get(i);
        // NaN fails both comparisons and is passed on unchanged.
        out.Set(i, low > x ? low : high < x ? high : x);
    }
}

// MATH SCALE in(), scale, out()
void MathScale(Text text)
{
    const Arguments args = ExactArguments(text, 3);
    const NumberArray in = Input(args[0], 1);
    const Value scale = NumberArgument(args[1]);
    const NumberArray out = Output(args[2], 3);
    RequireSizesMatch(in, out);
    const double factor = scale.AsFloat();
    // True only if the scale was given as an integer and comes back unchanged from a double; 2^53
    // + 1, for one, does not.
    const bool integer_scale = scale.IsInteger() && static_cast<int64_t>(factor) == scale.i;
    for (int i = 0; i < in.count; ++i) {
        // A factor of 1 copies without multiplying. An all-integer product stays in integers, so
        // large values keep their low digits; the last case goes through a double and converts
        // back.
        if (factor == 1)
            CopyNumber(in, i, out, i);
        else if (!out.is_integer)
            out.floats()[i] = factor * in.Get(i);
        else if (in.is_integer && integer_scale)
            out.integers()[i] = in.integers()[i] * scale.i;
        else
            out.integers()[i] = FloatToInt64(in.Get(i) * factor);
    }
}

// MATH SHIFT in%(), bits, out%() [, U]
void MathShift(Text text)
{
    const Arguments args = ArgumentsBetween(text, 3, 4);
    const IntegerArray in = parseintegerarray(args[0], {.argument = 1});
    // The limits keep the shift count below 64, since C++ leaves a shift by the full width
    // undefined.
    const int bits = args.Int(1, -63, 63);
    const IntegerArray out = parseintegerarray(args[2], {.argument = 3, .writable = true});
    const bool logical = args.Has(3);
    if (logical && !args.Is(3, "U"))
        SyntaxError();
    RequireSizesMatch(in, out);
    for (int i = 0; i < in.count; ++i) {
        const int64_t x = in[i];
        // Positive bits shift left, negative ones right, and 0 ends up as a right shift by
        // nothing. The unsigned casts make zeros come in at the top: -8 shifted by -1 gives -4,
        // but 2^63 - 4 with U.
        out[i] = bits > 0  ? static_cast<int64_t>(static_cast<uint64_t>(x) << bits)
                 : logical ? static_cast<int64_t>(static_cast<uint64_t>(x) >> -bits)
                           : x >> -bits;
    }
}

// MATH POWER in(), power, out()
void MathPower(Text text)
{
    const Arguments args = ExactArguments(text, 3);
    const NumberArray in = Input(args[0], 1);
    const double power = NumberArgument(args[1]).AsFloat();
    const NumberArray out = Output(args[2], 3);
    RequireSameCount(in, out);
    for (int i = 0; i < in.count; ++i) {
        // The exponent 1 is a plain copy, which spares integers the trip through pow and a double.
        if (power == 1)
            CopyNumber(in, i, out, i);
        else
            out.Set(i, std::pow(in.Get(i), power));
    }
}

// MATH WINDOW in(), low, high, out() [, minimum, maximum]
void MathWindow(Text text)
{
    const Arguments args = ArgumentsBetween(text, 4, 6);
    // The two result variables come as a pair, so five arguments are refused though the range 4 to
    // 6 lets them through.
    if (args.size() == 5)
        StandardError(Err::ArgumentCount);
    const NumberArray in = Input(args[0], 1);
    const double low = args.Number(1);
    const double high = args.Number(2);
    const NumberArray out = Output(args[3], 4);
    RequireSizesMatch(in, out);
    // Starts with the limits the wrong way round, so that the first ordinary element replaces
    // both.
    double minimum = 1.5e308;
    double maximum = -1.5e308;
    for (int i = 0; i < in.count; ++i) {
        minimum = std::min(minimum, in.Get(i));
        maximum = std::max(maximum, in.Get(i));
    }
    // These variables receive the range found in the input, not the requested one.
    if (args.size() == 6) {
        FindWritable(args[4]).SetNumber(minimum);
        FindWritable(args[5]).SetNumber(maximum);
    }
    // Maps the input's range onto low to high: 2, 4, 6 onto 0 to 1 gives 0, 0.5, 1. If all
    // elements are equal the division would be 0 / 0, so they become `low`. The range is complete
    // before the first write, so the output may be the input.
    for (int i = 0; i < in.count; ++i)
        out.Set(i, minimum == maximum ? low : (in.Get(i) - minimum) / (maximum - minimum) * (high - low) + low);
}

// MATH INTERPOLATE a(), b(), ratio, out()
void MathInterpolate(Text text)
{
    const Arguments args = ExactArguments(text, 4);
    const NumberArray a = Input(args[0], 1, false);
    const NumberArray b = Input(args[1], 2, false);
    const double ratio = NumberArgument(args[2]).AsFloat();
    const NumberArray out = Output(args[3], 4, false);
    RequireSizesMatch(a, b);
    RequireSizesMatch(a, out);
    // Compares where the data starts, so passing one array twice is refused, even for the two
    // inputs.
    if (a.bytes == b.bytes || a.bytes == out.bytes || b.bytes == out.bytes)
        error("Arrays must be different");
    // Ratio 0 gives a and 1 gives b; 0.25 between 10 and 20 gives 12.5. The ratio is not limited,
    // so values outside 0 to 1 go past the ends.
    for (int i = 0; i < a.count; ++i)
        out.Set(i, (b.Get(i) - a.Get(i)) * ratio + a.Get(i));
}

// MATH V_ROTATE x_centre, y_centre, angle, x_in(), y_in(), x_out(), y_out()
void MathRotateVectors(Text text)
{
    const Arguments args = ExactArguments(text, 7);
    const double x_centre = args.Number(0);
    const double y_centre = args.Number(1);
    // std::cos and std::sin take radians, and dividing by optionangle converts the user's unit to
    // them.
    const double angle = args.Number(2) / optionangle;
    const NumberArray x_in = Input(args[3], 4);
    const NumberArray y_in = Input(args[4], 5);
    const NumberArray x_out = Output(args[5], 6);
    const NumberArray y_out = Output(args[6], 7);
    if (x_in.count != y_in.count || x_in.count != x_out.count || x_in.count != y_out.count)
        StandardError(Err::ArraySizeMismatch);
    // The differences first, so that the outputs may be the inputs.
    auto* dx = GetTempArray<double>(x_in.count);
    auto* dy = GetTempArray<double>(x_in.count);
    for (int i = 0; i < x_in.count; ++i) {
        dx[i] = x_in.Get(i) - x_centre;
        dy[i] = y_in.Get(i) - y_centre;
    }
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (int i = 0; i < x_in.count; ++i) {
        // Turns the offset from the centre, then adds the centre back. With the centre at 0, 0, a
        // quarter turn takes (1, 0) to (0, 1), apart from rounding.
        x_out.Set(i, dx[i] * c - dy[i] * s + x_centre);
        y_out.Set(i, dy[i] * c + dx[i] * s + y_centre);
    }
}

} // namespace fw
