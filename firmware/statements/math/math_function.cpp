// MATH(keyword arguments): statistics, reductions and the scalar functions that the core set lacks.
#include <cmath>
#include <numbers>

#include "common/math/matrix.h"
#include "common/math/statistics.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/numeric_functions.h"
#include "firmware/interpreter/variables.h"
#include "firmware/statements/math/math_forms.h"
#include "firmware/statements/math/math_functions.h"
#include "firmware/statements/math/math_random.h"
#include "firmware/statements/math/pid_channels.h"

namespace fw {
namespace {

NumberArray Values(Text text, int argument = 1, bool members = false)
{
    return parsenumberarray(text, {.argument = argument, .members = members});
}

// The elements as doubles, in temporary memory.
std::span<double> Copy(const NumberArray& array)
{
    const std::span<double> copy(GetTempArray<double>(array.count), array.count);
    for (int i = 0; i < array.count; ++i)
        copy[i] = array.Get(i);
    return copy;
}

double OneNumber(Text text)
{
    return ExactArguments(text, 1).Number(0);
}

// MATH(ATAN3 y, x): a whole turn from 0 up
void Atan3(Text text)
{
    const Arguments args(text, 16);
    if (args.size() != 2)
        SyntaxError();
    double angle = std::atan2(args.Number(0), args.Number(1));
    if (angle < 0)
        angle += 2 * std::numbers::pi;
    ReturnFloat(angle * optionangle);
}

void Cosh(Text text)
{
    ReturnFloat(std::cosh(OneNumber(text)));
}

void Sinh(Text text)
{
    ReturnFloat(std::sinh(OneNumber(text)));
}

void Tanh(Text text)
{
    ReturnFloat(std::tanh(OneNumber(text)));
}

void Log10(Text text)
{
    const double x = OneNumber(text);
    if (x == 0)
        error("Divide by zero");
    if (x < 0)
        error("Negative argument");
    ReturnFloat(std::log10(x));
}

// MATH(CROSSING a() [, level [, direction [, samples]]]): where the values cross the level and stay beyond it
void Crossing(Text text)
{
    const Arguments args(text, 16);
    if (!args.Has(0) || args.size() > 4)
        SyntaxError();
    const NumberArray a = parsenumberarray(args[0], {.rank = 1});
    const double level = args.NumberOr(1, 0);
    const int64_t direction = args.IntOr(2, 1);
    if (direction != 1 && direction != -1)
        error("Valid are -1 and 1");
    const int samples = args.Int(3, 1, a.count, 1);
    const auto beyond = [&](double x) { return direction > 0 ? x >= level : x <= level; };
    for (int j = 1; j < a.count; ++j) {
        const bool crosses =
            direction > 0 ? a.Get(j - 1) < level && level <= a.Get(j) : a.Get(j - 1) > level && level >= a.Get(j);
        if (!crosses)
            continue;
        if (j + samples > a.count)
            break;
        bool stays = true;
        for (int k = j; k < j + samples && stays; ++k)
            stays = beyond(a.Get(k));
        if (stays) {
            ReturnInteger(g_OptionBase + j);
            return;
        }
    }
    ReturnInteger(-1);
}

// MATH(CORREL a(), b())
void Correlation(Text text)
{
    const Arguments args = ExactArguments(text, 2);
    const NumberArray a = Values(args[0]);
    const NumberArray b = Values(args[1], 2);
    if (a.count != b.count)
        StandardError(Err::ArraySizeMismatch);
    ReturnFloat(common::Correlation(Copy(a), Copy(b)));
}

common::Matrix ContingencyTable(Text text)
{
    const Arguments args = ExactArguments(text, 1);
    const NumberArray table = Values(args[0]);
    const int columns = table.rank >= 1 ? table.Extent(0) : 1;
    const int rows = table.rank >= 2 ? table.Extent(1) : 1;
    const int freedom = common::DegreesOfFreedom(columns, rows);
    if (table.rank > 2 || columns < 2 || rows < 2)
        error("Needs at least 2 rows and 2 columns");
    if (freedom > common::kMaxDegreesOfFreedom)
        error("Too many degrees of freedom (max 50)");
    return {Copy(table).data(), columns, rows};
}

void ChiSquare(Text text)
{
    ReturnFloat(common::ChiSquare(ContingencyTable(text)));
}

void ChiSquareProbability(Text text)
{
    const common::Matrix table = ContingencyTable(text);
    ReturnFloat(
        common::ChiSquareProbability(common::DegreesOfFreedom(table.columns, table.rows), common::ChiSquare(table)));
}

// MATH(DOTPRODUCT a(), b())
void DotProduct(Text text)
{
    const Arguments args = ExactArguments(text, 2);
    const FloatArray a = parsefloatarray(args[0], {.argument = 1, .rank = 1});
    const FloatArray b = parsefloatarray(args[1], {.argument = 2, .rank = 1});
    if (a.count != b.count)
        StandardError(Err::ArraySizeMismatch);
    ReturnFloat(common::DotProduct({a.data(), static_cast<size_t>(a.count)}, {b.data(), static_cast<size_t>(b.count)}));
}

// MATH(M_DETERMINANT m(,))
void MatrixDeterminant(Text text)
{
    const Arguments args = ExactArguments(text, 1);
    const FloatArray m = parsefloatarray(args[0], {.rank = 2});
    if (m.Extent(0) != m.Extent(1))
        error("Array must be square");
    ReturnFloat(Determinant(m.data(), m.Extent(0)));
}

// MATH(MAX a() [, index%]) and MATH(MIN ...): the first extreme element
template <bool kLargest>
void Extreme(Text text)
{
    const Arguments args = ArgumentsBetween(text, 1, 2);
    const bool indexed = args.Has(1);
    const NumberArray a = Values(args[0], 1, true);
    if (indexed && a.rank != 1)
        error("Argument 1 must be a 1D numerical array");
    const Variable index = indexed ? FindWritable(args[1], kTypeInteger) : Variable{};
    double extreme = kLargest ? -INFINITY : INFINITY;
    for (int i = 0; i < a.count; ++i) {
        const double x = a.Get(i);
        if (i == 0 || (kLargest ? x > extreme : x < extreme)) {
            extreme = x;
            if (indexed)
                index.SetInteger(g_OptionBase + i);
        }
    }
    ReturnFloat(extreme);
}

// MATH(MAGNITUDE f())
void Magnitude(Text text)
{
    const Arguments args = ExactArguments(text, 1);
    const FloatArray f = parsefloatarray(args[0]);
    ReturnFloat(common::Magnitude({f.data(), static_cast<size_t>(f.count)}));
}

void Mean(Text text)
{
    ReturnFloat(common::Mean(Copy(Values(ExactArguments(text, 1)[0], 1, true))));
}

void Median(Text text)
{
    ReturnFloat(common::Median(Copy(Values(ExactArguments(text, 1)[0]))));
}

void Random(Text text)
{
    checkend(text);
    ReturnFloat(genRand());
}

void Deviation(Text text)
{
    ReturnFloat(common::SampleDeviation(Copy(Values(ExactArguments(text, 1)[0]))));
}

void Sum(Text text)
{
    ReturnFloat(common::Sum(Copy(Values(ExactArguments(text, 1)[0], 1, true))));
}

} // namespace

void fun_math()
{
    static constexpr Subcommand kForms[] = {
        {"PID", MathPidStep},
        {"ATAN3", Atan3},
        {"CRC8", MathCrc8},
        {"CRC12", MathCrc12},
        {"CRC16", MathCrc16},
        {"CRC32", MathCrc32},
        {"COSH", Cosh},
        {"CROSSING", Crossing},
        {"CORREL", Correlation},
        {"CHI_P", ChiSquareProbability},
        {"CHI", ChiSquare},
        {"DOTPRODUCT", DotProduct},
        {"LOG10", Log10},
        {"M_DETERMINANT", MatrixDeterminant},
        {"MAX", Extreme<true>},
        {"MIN", Extreme<false>},
        {"MAGNITUDE", Magnitude},
        {"MEAN", Mean},
        {"MEDIAN", Median},
        {"RAND", Random},
        {"SINH", Sinh},
        {"SD", Deviation},
        {"SUM", Sum},
        {"TANH", Tanh},
        {"BASE64", MathBase64},
    };
    if (TryComplexFunction(SkipSpaces(ep)))
        return;
    DispatchSubcommand(ep, kForms);
}

} // namespace fw
