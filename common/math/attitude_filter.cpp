/*
 * Corrects a stored orientation from motion samples. `Observe` pairs each measured direction with
 * its place in the Earth's frame, and both update methods compare it with `Expected`: one descends
 * the gradient of the error, the other feeds the error back into the rotation rate. Both results
 * pass through `StoreQuaternion`, which normalises them for the next step. Samples must arrive in
 * time order, since a step starts from the last estimate.
 */
#include "common/math/attitude_filter.h"

#include <algorithm>

#include "common/math/matrix.h"

namespace common {
namespace {

constexpr Vector3 kUp = {0, 0, 1};

Quaternion Pure(const Vector3& v)
{
    return {0, v[0], v[1], v[2]};
}

std::optional<Vector3> Direction(const Vector3& v)
{
    const double length = Magnitude(v);
    if (length == 0)
        return std::nullopt;
    return Vector3{v[0] / length, v[1] / length, v[2] / length};
}

} // namespace

Observations Observe(const Quaternion& q, const MotionSample& sample)
{
    const auto gravity = Direction(sample.acceleration);
    if (!gravity)
        return {};
    if (!sample.field)
        return {{Observation{*gravity, kUp}}, 1};
    const auto field = Direction(*sample.field);
    // A field of zero length rejects the whole sample, gravity included, whereas an absent field
    // leaves gravity to correct alone.
    if (!field)
        return {};
    const Quaternion h = Rotate(q, Pure(*field));
    // Turning the horizontal part onto the x axis keeps the field's dip but drops its bearing:
    // (0.48, 0.36, 0.8) becomes (0.6, 0, 0.8).
    return {{Observation{*gravity, kUp}, Observation{*field, {std::hypot(h.x, h.y), 0, h.z}}}, 2};
}

Vector3 Expected(const Quaternion& q, const Vector3& reference)
{
    const Quaternion seen = Rotate(q.Conjugate(), Pure(reference));
    return {seen.x, seen.y, seen.z};
}

namespace {

// Adds the transposed Jacobian times the error between the expected and the measured direction.
void AddGradient(Quaternion& gradient, const Quaternion& q, const Observation& observation)
{
    const Vector3 expected = Expected(q, observation.reference);
    const double fx = expected[0] - observation.measured[0];
    const double fy = expected[1] - observation.measured[1];
    const double fz = expected[2] - observation.measured[2];
    // Terms for a reference's y component are left out, so the formula holds only while that
    // component is 0.
    const double bx = 2 * observation.reference[0];
    const double bz = 2 * observation.reference[2];
    gradient.w += -bz * q.y * fx + (bz * q.x - bx * q.z) * fy + bx * q.y * fz;
    gradient.x += bz * q.z * fx + (bx * q.y + bz * q.w) * fy + (bx * q.z - 2 * bz * q.x) * fz;
    gradient.y += -(2 * bx * q.y + bz * q.w) * fx + (bx * q.x + bz * q.z) * fy + (bx * q.w - 2 * bz * q.y) * fz;
    gradient.z += (bz * q.x - 2 * bx * q.z) * fx + (bz * q.y - bx * q.w) * fy + bx * q.x * fz;
}

} // namespace

Quaternion MadgwickGradient(const Quaternion& q, const MotionSample& sample)
{
    Quaternion gradient{0, 0, 0, 0};
    for (const Observation& observation : Observe(q, sample))
        AddGradient(gradient, q, observation);
    return gradient;
}

bool AttitudeFilter::MadgwickQuaternionUpdate(const MotionSample& sample, double beta)
{
    const Quaternion gradient = MadgwickGradient(q_, sample);
    if (gradient.Length() == 0)
        return false;

    // At unit length the gradient gives only a direction, so `beta` sets the speed of correction
    // whatever the size of the error.
    const Quaternion s = gradient.DividedBy(gradient.Length());
    const Quaternion spin = (q_ * Pure(sample.rotation_rate)).DividedBy(2);
    const double dt = sample.seconds;
    StoreQuaternion({q_.w + (spin.w - beta * s.w) * dt, q_.x + (spin.x - beta * s.x) * dt,
                     q_.y + (spin.y - beta * s.y) * dt, q_.z + (spin.z - beta * s.z) * dt});
    return true;
}

bool AttitudeFilter::MahonyQuaternionUpdate(const MotionSample& sample, double kp, double ki)
{
    const Observations observations = Observe(q_, sample);
    if (observations.count == 0)
        return false;

    Vector3 error{};
    for (const Observation& observation : observations) {
        // For unit vectors this is the turn axis scaled by the sine of the angle between them.
        const Vector3 turn = CrossProduct(observation.measured, Expected(q_, observation.reference));
        for (std::size_t axis = 0; axis < error.size(); ++axis)
            error[axis] += turn[axis];
    }

    Vector3 rate = sample.rotation_rate;
    for (std::size_t axis = 0; axis < rate.size(); ++axis) {
        // Errors add up per sample, not per second, and a `ki` of zero clears the sum, so old
        // error cannot return when the gain is raised again.
        integral_error_[axis] = ki > 0 ? integral_error_[axis] + error[axis] : 0;
        rate[axis] += kp * error[axis] + ki * integral_error_[axis];
    }

    // The new w already feeds the other three components.
    const double half_step = sample.seconds / 2;
    Quaternion next = q_;
    next.w += (q_ * Pure(rate)).w * half_step;
    const Quaternion spin = next * Pure(rate);
    StoreQuaternion({next.w, q_.x + spin.x * half_step, q_.y + spin.y * half_step, q_.z + spin.z * half_step});
    return true;
}

EulerAngles AttitudeFilter::Angles() const
{
    const auto [w, x, y, z, magnitude] = q_;
    // Near a pitch of 90 degrees rounding can carry the product just past 1, where `asin` would
    // give NaN.
    return {.pitch = std::asin(std::clamp(2 * (w * y - x * z), -1.0, 1.0)),
            .roll = std::atan2(2 * (w * x + y * z), 1 - 2 * (x * x + y * y)),
            .yaw = std::atan2(2 * (w * z + x * y), 1 - 2 * (y * y + z * z))};
}

void AttitudeFilter::StoreQuaternion(const Quaternion& estimate)
{
    const double length = estimate.Length();
    // An estimate of zero or non-finite length cannot be normalised, so the default quaternion
    // replaces it.
    q_ = length != 0 && std::isfinite(length) ? estimate.DividedBy(length) : Quaternion{};
}

} // namespace common
