/*
 * Checks three numeric helpers against answers found another way: the transform against a directly
 * computed sum, the chi-square lookup against table values, and the attitude filters against a
 * known orientation. The tests share no state.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "common/math/attitude_filter.h"
#include "common/math/fft.h"
#include "common/math/statistics.h"

namespace common {
namespace {

TEST(Fft, AgreesWithTheDirectSumAndInverts)
{
    // A radix-2 transform needs a power of two as its length, here 64.
    std::vector<std::complex<double>> signal(64);
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = {std::sin(i * i * 0.37), i % 5 - 2.0};

    auto bins = signal;
    Fft_transformRadix2(bins);
    for (std::size_t k = 0; k < bins.size(); ++k) {
        std::complex<double> sum;
        for (std::size_t j = 0; j < signal.size(); ++j)
            sum += signal[j] * std::polar(1.0, -2 * std::numbers::pi * j * k / signal.size());
        EXPECT_LT(std::abs(bins[k] - sum), 1e-10) << "bin " << k;
    }

    InverseFft(bins);
    for (std::size_t i = 0; i < signal.size(); ++i)
        EXPECT_LT(std::abs(bins[i] - signal[i]), 1e-12);
}

TEST(ChiSquare, ChangesColumnExactlyAtThePrintedCriticalValues)
{
    const struct {
        // For small chi the column changes just past a printed value: 0.051 gives 97.5 and 0.0511
        // gives 95. For large chi it changes on reaching one: 3.84 gives 10 and 3.841 gives 5.
        int degrees;
        double chi, percent;
    } cases[] = {{1, 0, 99.5},    {1, 0.3, 50},     {1, 2.706, 10},   {1, 3.84, 10},   {1, 3.841, 5},
                 {1, 100, 0.1},   {2, 0.051, 97.5}, {2, 0.0511, 95},  {10, 23.208, 2}, {10, 23.209, 1},
                 {37, 59.892, 1}, {50, 86.66, 0.2}, {50, 86.661, 0.1}};
    for (const auto& [degrees, chi, percent] : cases)
        EXPECT_DOUBLE_EQ(ChiSquareProbability(degrees, chi), percent) << degrees << ", " << chi;
}

TEST(AttitudeFilter, BothFiltersSettleOnTheOrientationThatTheSensorsShow)
{
    // The conjugate turns earth vectors into the sensor's frame, so the filters must recover the
    // angles 0.8, -0.3 and 0.5 from gravity and the magnetic field alone.
    const Quaternion to_sensor = QuaternionFromEuler(0.8, -0.3, 0.5).Conjugate();
    const Quaternion gravity = Rotate(to_sensor, {0, 0, 0, 9.81});
    const Quaternion field = Rotate(to_sensor, {0, 20, 0, -45});
    const MotionSample sample{{gravity.x, gravity.y, gravity.z}, {}, Vector3{field.x, field.y, field.z}, 0.005};

    AttitudeFilter madgwick, mahony;
    // At 0.005 s a step this is 50 s, time enough to settle from the starting orientation.
    for (int step = 0; step < 10000; ++step) {
        madgwick.MadgwickQuaternionUpdate(sample, 0.1);
        mahony.MahonyQuaternionUpdate(sample, 10, 0);
    }
    for (const EulerAngles& angles : {madgwick.Angles(), mahony.Angles()}) {
        EXPECT_NEAR(angles.yaw, 0.8, 0.005);
        EXPECT_NEAR(angles.pitch, -0.3, 0.005);
        EXPECT_NEAR(angles.roll, 0.5, 0.005);
    }
}

} // namespace
} // namespace common
