// The numeric functions. Their results are doubles, except where an exact integer passes through.
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/options.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/functions/builtins.h"
#include "host/interpreter/functions/random.h"
#include "platform/clock.h"

#include <numbers>

namespace host {
namespace {

// For the functions that leave a whole number as it is.
void SetRounded(const InterpValue& argument, double rounded, InterpValue& result)
{
    // Callers work out `rounded` from the double form first, and it is dropped for an integer. A
    // double holds every whole number only up to 2^53, so 9007199254740993 would otherwise come
    // back as 9007199254740992.
    if (argument.IsInteger())
        SetValueInteger(result, argument.integer);
    else
        SetValueFloat(result, rounded);
}

double ToRadians(double angle)
{
    // The factor is the number of angle units in one radian: with 180/pi, 90 becomes pi/2, and
    // with 1 the angle is in radians already.
    return angle / g_InterpOptions.angle_factor;
}

double FromRadians(double radians)
{
    // Undoes ToRadians, so SIN(ASIN(x)) gives x back, up to rounding, in whatever unit is set.
    return radians * g_InterpOptions.angle_factor;
}

// NaN is in no range and outside none, so it passes through the functions that have one.
bool CheckDomain(bool is_outside)
{
    // Callers store their result only when this returns true, so a domain error leaves `result` as
    // it was.
    return Require(!is_outside, kOutOfBounds);
}

} // namespace

void FnAbs(const Arguments& arguments, InterpValue& result)
{
    // The lowest 64-bit integer has no positive counterpart, and a plain minus on it would be
    // undefined behaviour, hence the wrapping negation.
    if (arguments[0].IsInteger())
        SetValueInteger(result, arguments[0].integer < 0 ? WrappingNegate(arguments[0].integer) : arguments[0].integer);
    else
        SetValueFloat(result, std::abs(arguments.Number(0)));
}

void FnInt(const Arguments& arguments, InterpValue& result)
{
    // Rounds towards minus infinity, so -2.5 gives -3, where FIX gives -2.
    SetRounded(arguments[0], std::floor(arguments.Number(0)), result);
}

void FnFix(const Arguments& arguments, InterpValue& result)
{
    SetRounded(arguments[0], std::trunc(arguments.Number(0)), result);
}

void FnCint(const Arguments& arguments, InterpValue& result)
{
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    SetRounded(arguments[0], std::round(arguments.Number(0)), result);
}

void FnSgn(const Arguments& arguments, InterpValue& result)
{
    // One comparison minus the other gives 1, 0 or -1. Both are false for NaN, which therefore
    // gives 0.
    SetValueFloat(result, (arguments.Number(0) > 0) - (arguments.Number(0) < 0));
}

void FnSqr(const Arguments& arguments, InterpValue& result)
{
    if (CheckDomain(arguments.Number(0) < 0))
        SetValueFloat(result, std::sqrt(arguments.Number(0)));
}

void FnSin(const Arguments& arguments, InterpValue& result)
{
    SetValueFloat(result, std::sin(ToRadians(arguments.Number(0))));
}

void FnCos(const Arguments& arguments, InterpValue& result)
{
    SetValueFloat(result, std::cos(ToRadians(arguments.Number(0))));
}

void FnTan(const Arguments& arguments, InterpValue& result)
{
    SetValueFloat(result, std::tan(ToRadians(arguments.Number(0))));
}

void FnAtn(const Arguments& arguments, InterpValue& result)
{
    SetValueFloat(result, FromRadians(std::atan(arguments.Number(0))));
}

void FnAcos(const Arguments& arguments, InterpValue& result)
{
    if (CheckDomain(std::abs(arguments.Number(0)) > 1))
        SetValueFloat(result, FromRadians(std::acos(arguments.Number(0))));
}

void FnAsin(const Arguments& arguments, InterpValue& result)
{
    if (CheckDomain(std::abs(arguments.Number(0)) > 1))
        SetValueFloat(result, FromRadians(std::asin(arguments.Number(0))));
}

// ATAN2(y, x)
void FnAtan2(const Arguments& arguments, InterpValue& result)
{
    // The signs of both arguments choose the quadrant, which a plain y / x would lose: ATAN2(1,
    // -1) is 3*pi/4 before the unit conversion, not -pi/4.
    SetValueFloat(result, FromRadians(std::atan2(arguments.Number(0), arguments.Number(1))));
}

void FnExp(const Arguments& arguments, InterpValue& result)
{
    SetValueFloat(result, std::exp(arguments.Number(0)));
}

void FnLog(const Arguments& arguments, InterpValue& result)
{
    // Zero is refused along with the negatives, since its logarithm is minus infinity.
    if (CheckDomain(arguments.Number(0) <= 0))
        SetValueFloat(result, std::log(arguments.Number(0)));
}

void FnRad(const Arguments& arguments, InterpValue& result)
{
    // Converts from degrees whatever angle unit is set, as it does not use the angle factor.
    SetValueFloat(result, arguments.Number(0) * std::numbers::pi / 180);
}

void FnDeg(const Arguments& arguments, InterpValue& result)
{
    SetValueFloat(result, arguments.Number(0) * 180 / std::numbers::pi);
}

void FnRnd(const Arguments&, InterpValue& result)
{
    SetValueFloat(result, RandomFraction());
}

void FnPi(const Arguments&, InterpValue& result)
{
    SetValueFloat(result, std::numbers::pi);
}

void FnMax(const Arguments& arguments, InterpValue& result)
{
    // Compares the `number` fields directly, so they must be filled in for integers too. There
    // must be at least one argument, because the iterator is dereferenced without a test for the
    // end.
    SetValueFloat(result, std::ranges::max_element(arguments, {}, &InterpValue::number)->number);
}

void FnMin(const Arguments& arguments, InterpValue& result)
{
    SetValueFloat(result, std::ranges::min_element(arguments, {}, &InterpValue::number)->number);
}

// BIT(value, n)
void FnBit(const Arguments& arguments, InterpValue& result)
{
    // The range is checked before the shift, which is undefined for a negative count or one above
    // 63. The shift binds tighter than the mask: BIT(5, 2) is (5 >> 2) & 1, which is 1.
    const int64_t bit = arguments.Whole(1);
    if (CheckDomain(bit < 0 || bit > 63))
        SetValueFloat(result, static_cast<double>(arguments.Exact(0) >> bit & 1));
}

// CHOICE(condition, if_true, if_false)
void FnChoice(const Arguments& arguments, InterpValue& result)
{
    // Both alternatives have been evaluated by now, so their side effects happen either way. The
    // whole value is assigned, which keeps its type: a string or an integer stays one.
    result = arguments[arguments.Number(0) != 0 ? 1 : 2];
}

void FnTimer(const Arguments&, InterpValue& result)
{
    SetValueFloat(result, static_cast<double>(WrappingSubtract(platform::ElapsedMilliseconds(), g_RunStartTime)));
}

} // namespace host
