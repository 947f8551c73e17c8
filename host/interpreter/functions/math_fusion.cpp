/*
 * Keeps one running estimate of a sensor's orientation and updates it on each MATH SENSORFUSION
 * statement. The statement reads all arguments first, then measures the time since the last step,
 * runs one of two filters on the shared quaternion, and writes the angles in degrees. Both filters
 * turn the estimate by the rotation rate and correct it towards the measured directions. State
 * changes only after parsing has succeeded, so a malformed statement does not advance the filter.
 */
#include "host/interpreter/functions/math_fusion.h"

#include "common/math/attitude_filter.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/core/variables/variables.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace host {
namespace {

constexpr std::string_view kUsage = "Use MATH SENSORFUSION MAHONY | MADGWICK ax, ay, az, gx, gy, gz, [mx, my, mz,] "
                                    "pitch, roll, yaw [, p1 [, p2]]";

// Lives until the host exits, as a sensor's orientation does.
struct FusionState {
    common::Quaternion q;
    // Built up by Mahony alone; a Madgwick step leaves it as it is.
    common::Vector3 integral{};
    std::optional<std::chrono::steady_clock::time_point> previous;
};

// Shared by both filters, so changing from one to the other goes on from the same orientation and
// clock.
FusionState g_FusionState;

// Measures and restarts the clock in one go, so it must be called once per step. The first step
// counts as 0.01 s; later ones are held between a microsecond and 1 s, so a long pause cannot turn
// the estimate by a huge step.
double StepSeconds()
{
    const auto now = std::chrono::steady_clock::now();
    double dt = 0.01;
    if (g_FusionState.previous) {
        dt = std::chrono::duration<double>(now - *g_FusionState.previous).count();
        dt = dt <= 0 ? 0.000001 : std::min(dt, 1.0);
    }
    g_FusionState.previous = now;
    return dt;
}

common::Quaternion Pure(const common::Vector3& v)
{
    return {0, v[0], v[1], v[2], 1};
}

// Brings the estimate back to unit length, which the integration steps do not keep. A zero,
// infinite or NaN length gives a default quaternion, so a bad step does not spoil later ones.
common::Quaternion Normalised(const common::Quaternion& q)
{
    const double length = q.Length();
    return length > 0 && std::isfinite(length) ? common::Quaternion{q.w / length, q.x / length, q.y / length,
                                                                    q.z / length}
                                               : common::Quaternion{};
}

void Madgwick(const common::MotionSample& sample, double beta)
{
    const common::Quaternion& q = g_FusionState.q;
    // The change of an orientation over time is half its product with the rotation rate, hence the
    // halving below.
    common::Quaternion rate = q * Pure(sample.rotation_rate);
    rate = {rate.w / 2, rate.x / 2, rate.y / 2, rate.z / 2};
    const common::Quaternion gradient = common::MadgwickGradient(q, sample);
    // Only the gradient's direction is used, with beta as the strength. A zero gradient is skipped
    // to avoid dividing by zero, and the gyro alone then moves the estimate.
    if (const double length = gradient.Length(); length > 0) {
        rate.w -= beta * gradient.w / length;
        rate.x -= beta * gradient.x / length;
        rate.y -= beta * gradient.y / length;
        rate.z -= beta * gradient.z / length;
    }
    const double dt = sample.seconds;
    // q refers to the state itself, so the whole new value is built from the old one before it is
    // assigned.
    g_FusionState.q = Normalised({q.w + rate.w * dt, q.x + rate.x * dt, q.y + rate.y * dt, q.z + rate.z * dt});
}

void Mahony(const common::MotionSample& sample, double kp, double ki)
{
    const common::Quaternion& q = g_FusionState.q;
    common::Vector3 error{};
    // Each observation adds the cross product of the measured and expected directions, which is
    // zero when they agree and otherwise gives the axis to turn about.
    for (const common::Observation& observation : common::Observe(q, sample)) {
        const common::Vector3 expected = common::Expected(q, observation.reference);
        const common::Vector3& m = observation.measured;
        // Against the half vectors of the estimate.
        error[0] += (m[1] * expected[2] - m[2] * expected[1]) / 2;
        error[1] += (m[2] * expected[0] - m[0] * expected[2]) / 2;
        error[2] += (m[0] * expected[1] - m[1] * expected[0]) / 2;
    }
    common::Vector3 rate = sample.rotation_rate;
    for (size_t axis = 0; axis < 3; ++axis) {
        // With ki at 0 or below the integral is cleared, not frozen, so an old correction does not
        // come back when ki is used again.
        g_FusionState.integral[axis] = ki > 0 ? g_FusionState.integral[axis] + 2 * ki * error[axis] * sample.seconds : 0;
        // The 2 cancels the halving of the error above, so kp acts on the full cross product.
        rate[axis] += g_FusionState.integral[axis] + 2 * kp * error[axis];
    }
    const common::Quaternion change = q * Pure(rate);
    const double half = sample.seconds / 2;
    g_FusionState.q =
        Normalised({q.w + change.w * half, q.x + change.x * half, q.y + change.y * half, q.z + change.z * half});
}

} // namespace

void StmtMathSensorFusion()
{
    const bool madgwick = AcceptKeyword("MADGWICK");
    if (!madgwick && !Require(AcceptKeyword("MAHONY"), kUsage))
        return;
    const std::vector<std::u16string> pieces = SplitTopLevelArgs(GetRestOfStatement());
    SkipRestOfStatement();
    const size_t count = pieces.size();
    // Six motion readings and three outputs make 9, and three magnetic readings make 12; each form
    // allows up to two tuning values, so the ranges 9 to 11 and 12 to 14 do not overlap.
    const bool magnetometer = count >= 12 && count <= 14;
    // Counts 11 and 14 carry a second tuning value, which only Mahony has.
    if (!Require(magnetometer || (count >= 9 && count <= 11), kUsage) ||
        !Require(!madgwick || (count != 11 && count != 14),
                 "MATH SENSORFUSION MADGWICK takes one tuning value (beta)"))
        return;
    const size_t readings = magnetometer ? 9 : 6;
    double values[9];
    for (size_t k = 0; k < readings; ++k) {
        values[k] = EvalNumberText(pieces[k]);
        if (ErrorPending())
            return;
    }
    VariableRef outputs[3];
    for (size_t k = 0; k < 3; ++k) {
        // Scans the variable inside its own piece of text. The end check refuses anything after
        // the name, such as "pitch + 1".
        ScannerGuard guard(pieces[readings + k]);
        outputs[k] = ScanVariableForWrite();
        if (!outputs[k] || !ExpectStatementEnd())
            return;
    }
    // Defaults: beta 0.5 for Madgwick; kp 10 and ki 0 for Mahony.
    double tuning[2] = {madgwick ? 0.5 : 10.0, 0.0};
    for (size_t k = readings + 3; k < count; ++k) {
        tuning[k - readings - 3] = EvalNumberText(pieces[k]);
        if (ErrorPending())
            return;
    }
    common::MotionSample sample{{values[0], values[1], values[2]}, {values[3], values[4], values[5]}, std::nullopt,
                                StepSeconds()};
    // Three zero magnetic readings count as no reading, and the step runs as if the magnetometer
    // had been left out.
    if (magnetometer && (values[6] != 0 || values[7] != 0 || values[8] != 0))
        sample.field = common::Vector3{values[6], values[7], values[8]};
    if (madgwick)
        Madgwick(sample, tuning[0]);
    else
        Mahony(sample, tuning[0], tuning[1]);
    const auto [q0, q1, q2, q3, magnitude] = g_FusionState.q;
    constexpr double kDegrees = 180 / 3.141592653589793;
    // In the order pitch, roll, yaw, matching outputs. Rounding can push the sine slightly past 1,
    // where asin would give NaN, so it is clamped.
    const double angles[3] = {
        -std::asin(std::clamp(2 * (q1 * q3 - q0 * q2), -1.0, 1.0)) * kDegrees,
        std::atan2(2 * (q0 * q1 + q2 * q3), q0 * q0 - q1 * q1 - q2 * q2 + q3 * q3) * kDegrees,
        std::atan2(2 * (q0 * q3 + q1 * q2), q0 * q0 + q1 * q1 - q2 * q2 - q3 * q3) * kDegrees};
    // Stops at the first refused assignment; variables already written keep their new angles.
    for (size_t k = 0; k < 3 && !ErrorPending(); ++k)
        AssignVariable(outputs[k], FloatValue(angles[k]));
}

} // namespace host
