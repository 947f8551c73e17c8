// The functions that compute numbers.
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/numeric_functions.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/sdk/system.h"
#include "firmware/sim/sdk/time.h"

#include <cmath>
#include <numbers>

namespace fw {

using std::numbers::pi;

constinit bool useoptionangle = false;
// Angle units in one radian: 1, or the degrees in a radian. Functions that take an angle divide by
// it and those that return one multiply. SetAngleInDegrees keeps it in step with the flag.
constinit double optionangle = 1;

namespace {

constexpr int kMaxExtremeValues = 74;
constexpr uint32_t kDrawsPerSeed = 100;
constexpr double kRandomDivisor = 32767.032767; // keeps the largest draw just below 1

// The firmware's own generator: the C library's has another range, and is shared with the host.
constinit uint64_t random_state = 1;
constinit uint32_t rnd_count = 0;

void SeedRandom(uint64_t seed)
{
    random_state = seed;
    NextRandom15(); // or small seeds would begin alike
}

double ArcSine(double x)
{
    if (x < -1 || x > 1)
        StandardError(Err::NumberOutOfBounds);
    // Uses asin(x) = 2 atan(x / (1 + sqrt(1 - x * x))). For 0.5 that is 2 atan(0.268) = 0.5236, or
    // pi / 6. The ends 1 and -1 are given directly as pi / 2 and -pi / 2.
    return std::fabs(x) == 1 ? x * pi / 2 : 2 * std::atan(x / (std::sqrt(1 - x * x) + 1));
}

void RequireNotNegative(double x)
{
    // A NaN passes, since it compares false.
    if (x < 0)
        error("Negative argument");
}

} // namespace

int NextRandom15()
{
    random_state = random_state * 6364136223846793005 + 1442695040888963407;
    // The multiplication above wraps modulo 2^64. The top 15 bits are taken, giving 0 to 32767,
    // because the low bits of such a generator repeat in short cycles.
    return static_cast<int>(random_state >> 49);
}

void SetAngleInDegrees(bool degrees)
{
    useoptionangle = degrees;
    optionangle = degrees ? kDegreesPerRadian : 1;
}

int64_t FnAbsI(int64_t x)
{
    return x < 0 ? -x : x;
}
int64_t FnSgnF(double x)
{
    // One comparison minus the other gives 1, 0 or -1; a NaN gives 0.
    return (x > 0) - (x < 0);
}
int64_t FnInt(double x)
{
    // Rounds down, where FnFix cuts towards zero: -2.5 gives -3 here and -2 there.
    return FloatToInt64(std::floor(x));
}
int64_t FnFix(double x)
{
    return FloatToInt64(std::trunc(x));
}
double FnExp(double x)
{
    return std::exp(x);
}
double FnSin(double angle)
{
    return std::sin(angle / optionangle);
}
double FnCos(double angle)
{
    return std::cos(angle / optionangle);
}
double FnTan(double angle)
{
    return std::tan(angle / optionangle);
}
double FnAtn(double x)
{
    return std::atan(x) * optionangle;
}
double FnDeg(double radians)
{
    return radians * kDegreesPerRadian;
}
double FnRad(double degrees)
{
    return degrees / kDegreesPerRadian;
}

double FnSqr(double x)
{
    RequireNotNegative(x);
    return std::sqrt(x);
}

double FnLog(double x)
{
    // Zero would pass RequireNotNegative and give minus infinity, so it is caught first.
    if (x == 0)
        error("Divide by zero");
    RequireNotNegative(x);
    return std::log(x);
}

double RndVal()
{
    // With a hardware source the very first draw takes a new seed, and so does every hundredth
    // after it, as the count is tested before it goes up. Without one the sequence depends only on
    // the last RANDOMIZE, or on the starting state of 1.
    if (kEdition.has_hardware_random && rnd_count++ % kDrawsPerSeed == 0)
        SeedRandom(get_rand_32());
    return NextRandom15() / kRandomDivisor;
}

// RANDOMIZE [seed]
void cmd_randomize()
{
    // RndVal reseeds itself on such an edition, so the statement does nothing and its argument is
    // not even evaluated.
    if constexpr (kEdition.has_hardware_random)
        return;
    // The mask keeps the low 31 bits of the timer, so only a seed given by the program can be
    // negative.
    const int64_t seed = AtStatementEnd(cmdline) ? time_us_32() & INT32_MAX : getinteger(cmdline);
    if (seed < 0)
        StandardError(Err::NumberOutOfBounds);
    SeedRandom(seed);
}

void fun_abs()
{
    const Value x = DoExpression(ep, kTypeNumber);
    // The argument's type is kept, so a large integer does not lose digits in a double.
    ReturnValue(x.IsFloat() ? Value::Float(std::fabs(x.f)) : Value::Integer(FnAbsI(x.i)));
}

void fun_sgn()
{
    ReturnInteger(FnSgnF(getnumber(ep)));
}
void fun_int()
{
    ReturnInteger(FnInt(getnumber(ep)));
}
void fun_fix()
{
    ReturnInteger(FnFix(getnumber(ep)));
}
void fun_cint()
{
    ReturnInteger(getinteger(ep));
}
void fun_sqr()
{
    ReturnFloat(FnSqr(getnumber(ep)));
}
void fun_exp()
{
    ReturnFloat(FnExp(getnumber(ep)));
}
void fun_log()
{
    ReturnFloat(FnLog(getnumber(ep)));
}
void fun_sin()
{
    ReturnFloat(FnSin(getnumber(ep)));
}
void fun_cos()
{
    ReturnFloat(FnCos(getnumber(ep)));
}
void fun_tan()
{
    ReturnFloat(FnTan(getnumber(ep)));
}
void fun_atn()
{
    ReturnFloat(FnAtn(getnumber(ep)));
}
void fun_deg()
{
    ReturnFloat(FnDeg(getnumber(ep)));
}
void fun_rad()
{
    ReturnFloat(FnRad(getnumber(ep)));
}
void fun_pi()
{
    ReturnFloat(pi);
}
void fun_rnd()
{
    ReturnFloat(RndVal());
}

void fun_asin()
{
    const double radians = ArcSine(getnumber(ep));
    ReturnFloat(radians * optionangle);
}

void fun_acos()
{
    // The range check is ArcSine's. For 0.5 this gives 1.5708 - 0.5236 = 1.0472, or pi / 3.
    const double radians = pi / 2 - ArcSine(getnumber(ep));
    ReturnFloat(radians * optionangle);
}

// ATAN2(y, x), both taken in single precision
void fun_atan2()
{
    const Arguments args(ep, 2);
    const double y = static_cast<float>(args.Number(0));
    const double x = static_cast<float>(args.Number(1));
    ReturnFloat(std::atan2(y, x) * optionangle);
}

// TOPBOTTOM(A | I, number, ...), which the tokeniser makes of MAX and MIN
void fun_max_min()
{
    const Arguments args(ep, 1 + kMaxExtremeValues);
    const bool maximum = args.Is(0, "A");
    // The first number starts the comparison, and a later one replaces it only when strictly
    // better. All are taken as doubles, so the result is a float and integers beyond 2^53 may be
    // rounded.
    double extreme = args.Number(1);
    for (int n = 2; n < args.size(); ++n) {
        const double value = args.Number(n);
        if (maximum ? value > extreme : value < extreme)
            extreme = value;
    }
    ReturnFloat(extreme);
}

// BIT(variable%, bit)
void fun_bit()
{
    const Arguments args(ep, 2);
    const Variable variable = FindVariable(args[0], kMustExist);
    if (!variable.IsInteger())
        error("Not an integer");
    const int64_t bits = variable.Integer();
    // The shift binds before the &, so bit 2 of 5 is (5 >> 2) & 1 = 1. Bit 63 is the sign.
    ReturnInteger(bits >> args.Int(1, 0, 63) & 1);
}

// FLAG(bit)
// BOUND(array() [, dimension]); dimension 0 gives OPTION BASE
void fun_bound()
{
    const Arguments args(ep, 2);
    // Evaluated before the array is looked up, so no reference into the variables is held while an
    // expression runs. BASIC counts dimensions from 1 and UpperBound from 0, hence the - 1 below.
    const int dimension = args.Int(1, 0, kMaxDimensions, 1);
    const VarSlot& array = *FindVariable(args[0], kMustExist | kWholeArray).slot;
    if (!array.IsArray())
        error("Expected an array");
    if (dimension > array.Rank())
        error("Dimensions");
    ReturnInteger(dimension == 0 ? g_OptionBase : array.UpperBound(dimension - 1));
}

} // namespace fw
