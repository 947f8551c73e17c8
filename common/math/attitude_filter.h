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
