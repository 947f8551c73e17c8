// Quaternions in the five-element form of the MATH commands.
#pragma once

#include <cmath>

namespace common {

struct Quaternion {
    double w = 1;
    double x = 0;
    double y = 0;
    double z = 0;
    double magnitude = 1; // carried along, so that a rotated vector keeps its length

    constexpr Quaternion Conjugate() const { return {w, -x, -y, -z, magnitude}; }
    double Length() const { return std::sqrt(w * w + x * x + y * y + z * z); }
    constexpr Quaternion DividedBy(double d) const { return {w / d, x / d, y / d, z / d, magnitude}; }
};
static_assert(sizeof(Quaternion) == 5 * sizeof(double), "laid out as the five elements of a BASIC array");

// The Hamilton product.
constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b)
{
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.magnitude * b.magnitude};
}

constexpr Quaternion Rotate(const Quaternion& rotation, const Quaternion& vector)
{
    return rotation * vector * rotation.Conjugate();
}

// The rotation by yaw about z, then pitch about y, then roll about x, in radians.
inline Quaternion QuaternionFromEuler(double yaw, double pitch, double roll)
{
    const double cy = std::cos(yaw / 2), sy = std::sin(yaw / 2);
    const double cp = std::cos(pitch / 2), sp = std::sin(pitch / 2);
    const double cr = std::cos(roll / 2), sr = std::sin(roll / 2);
    return {cr * cp * cy + sr * sp * sy, sr * cp * cy - cr * sp * sy, cr * sp * cy + sr * cp * sy,
            cr * cp * sy - sr * sp * cy};
}

} // namespace common
