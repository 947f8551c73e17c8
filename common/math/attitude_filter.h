// Attitude filters: accelerometer, gyroscope and magnetometer readings in, an orientation out.
#pragma once

#include <array>
#include <optional>

#include "common/math/quaternion.h"

namespace common {

using Vector3 = std::array<double, 3>;

struct MotionSample {
    Vector3 acceleration;         // any unit
    Vector3 rotation_rate;        // radians a second
    std::optional<Vector3> field; // any unit; absent without a magnetometer
    double seconds;               // since the sample before
};

struct EulerAngles {
    double pitch, roll, yaw; // radians
};

// A direction that a sensor measured, and where that direction lies in the Earth's frame: in its x-z plane.
struct Observation {
    Vector3 measured;
    Vector3 reference;
};

// Gravity, and the magnetic field if there is one. A count of zero means that a reading had no length.
struct Observations {
    std::array<Observation, 2> items{};
    std::size_t count = 0;

    auto begin() const { return items.begin(); }
    auto end() const { return items.begin() + count; }
};

Observations Observe(const Quaternion& q, const MotionSample& sample);

// What the sensor would read for `reference` if the orientation were `q`.
Vector3 Expected(const Quaternion& q, const Vector3& reference);

// The gradient of Madgwick's objective, not normalised; zero when there is nothing to correct towards.
Quaternion MadgwickGradient(const Quaternion& q, const MotionSample& sample);

// The steps return false, and leave the orientation alone, when the sample gives no direction to correct towards.
class AttitudeFilter {
public:
    // Gradient descent with the gain `beta`.
    bool MadgwickQuaternionUpdate(const MotionSample& sample, double beta);

    // A complementary filter with proportional and integral feedback.
    bool MahonyQuaternionUpdate(const MotionSample& sample, double kp, double ki);

    EulerAngles Angles() const;

private:
    void StoreQuaternion(const Quaternion& estimate);

    Quaternion q_;
    Vector3 integral_error_{};
};

} // namespace common
