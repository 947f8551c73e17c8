// The quaternion forms of MATH, on five-element float arrays: w, x, y, z and a magnitude carried along.
#include <cmath>

#include "common/math/quaternion.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/numeric_functions.h"
#include "firmware/statements/math/math_forms.h"

namespace fw {
namespace {

constexpr int kQuaternionElements = 5;

common::Quaternion& QuaternionArgument(Text text, int argument, bool writable = false)
{
    const FloatArray array = parsefloatarray(text, {.argument = argument, .writable = writable});
    if (array.count != kQuaternionElements || array.rank != 1)
        StandardError(Err::NotAQuaternion, argument);
    return *reinterpret_cast<common::Quaternion*>(array.data());
}

double Angle(const Arguments& args, int n)
{
    return args.Number(n) / optionangle;
}

} // namespace

// MATH Q_INVERT q(), out()
void MathQuaternionInvert(Text text)
{
    const Arguments args = ExactArguments(text, 2);
    const common::Quaternion q = QuaternionArgument(args[0], 1);
    QuaternionArgument(args[1], 2, true) = q.Conjugate();
}

// MATH Q_VECTOR x, y, z, out(): the direction and, as its magnitude, the length
void MathQuaternionVector(Text text)
{
    const Arguments args = ExactArguments(text, 4);
    const double x = args.Number(0);
    const double y = args.Number(1);
    const double z = args.Number(2);
    common::Quaternion& out = QuaternionArgument(args[3], 4, true);
    const double length = std::sqrt(x * x + y * y + z * z);
    out = {0, x / length, y / length, z / length, length};
}

// MATH Q_EULER yaw, pitch, roll, out()
void MathQuaternionEuler(Text text)
{
    const Arguments args = ExactArguments(text, 4);
    const double a = Angle(args, 0);
    const double b = Angle(args, 1);
    const double c = Angle(args, 2);
    QuaternionArgument(args[3], 4, true) = common::QuaternionFromEuler(c, -a, b);
}

// MATH Q_CREATE angle, x, y, z, out(): the rotation by the angle about the axis
void MathQuaternionCreate(Text text)
{
    const Arguments args = ExactArguments(text, 5);
    const double half = Angle(args, 0) / 2;
    const double s = std::sin(half);
    const common::Quaternion raw = {std::cos(half), args.Number(1) * s, args.Number(2) * s, args.Number(3) * s};
    common::Quaternion& out = QuaternionArgument(args[4], 5, true);
    out = raw.DividedBy(raw.Length());
    out.magnitude = 1;
}

// MATH Q_MULT q1(), q2(), out()
void MathQuaternionMultiply(Text text)
{
    const Arguments args = ExactArguments(text, 3);
    const common::Quaternion a = QuaternionArgument(args[0], 1);
    const common::Quaternion b = QuaternionArgument(args[1], 2);
    QuaternionArgument(args[2], 3, true) = a * b;
}

// MATH Q_ROTATE q(), v(), out()
void MathQuaternionRotate(Text text)
{
    const Arguments args = ExactArguments(text, 3);
    const common::Quaternion q = QuaternionArgument(args[0], 1);
    const common::Quaternion v = QuaternionArgument(args[1], 2);
    QuaternionArgument(args[2], 3, true) = common::Rotate(q, v);
}

} // namespace fw
