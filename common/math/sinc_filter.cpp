/*
 * Weighs samples with a sinc kernel under a Hamming window, built tap by tap in Weight. Plain
 * filtering computes the kernel once, because the centre of the window always falls on a sample.
 * Resampling computes it anew for each point, because the fraction between samples changes. Both
 * divide by the sum of the weights used, which keeps a constant input constant.
 */
#include "common/math/sinc_filter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace common {
namespace {

using std::numbers::pi;

// The weight of the sample `tap` places from the centre of a window of `half_width` either side, for a point that
// lies `fraction` beyond the centre.
double Weight(int tap, double fraction, int half_width, double cutoff)
{
    const double distance = tap - fraction;
    // At distance 0 the quotient would be 0/0; its limit there is 2 * cutoff.
    const double sinc = distance == 0 ? 2 * cutoff : std::sin(2 * pi * cutoff * distance) / (pi * distance);
    // The window follows the whole tap, not the distance: it is 0.08 at either end and 1 at tap 0.
    return sinc * (0.54 - 0.46 * std::cos(pi * (half_width + tap) / half_width));
}

double InterpolateAt(double position, std::span<const double> in, int half_width, double cutoff)
{
    const double centre = std::floor(position);
    double sum = 0;
    double total = 0;
    for (int tap = -half_width; tap <= half_width; ++tap) {
        const double index = centre + tap;
        // Taps beyond the ends are dropped, and dividing by the remaining total makes up for them.
        if (index >= 0 && index < in.size()) {
            const double weight = Weight(tap, position - centre, half_width, cutoff);
            sum += in[static_cast<std::size_t>(index)] * weight;
            total += weight;
        }
    }
    return total == 0 ? 0 : sum / total;
}

} // namespace

void sinc_filter(std::span<const double> in, int taps, double cutoff, std::span<double> out)
{
    const int half_width = taps / 2;
    std::array<double, kMaxSincTaps> kernel{};
    double gain = 0;
    for (int tap = -half_width; tap <= half_width; ++tap)
        gain += kernel[tap + half_width] = Weight(tap, 0, half_width, cutoff);
    // Entries beyond the used taps are zero and stay so.
    for (double& weight : kernel)
        weight /= gain;

    const int last = in.size() - 1;
    for (int i = 0; i <= last; ++i) {
        out[i] = 0;
        for (int tap = -half_width; tap <= half_width; ++tap)
            out[i] += kernel[tap + half_width] * in[std::clamp(i + tap, 0, last)];
    }
}

void sinc_filter_interpolate(double first_x, double last_x, std::span<const double> in, int taps, double cutoff,
                             std::span<double> x_out, std::span<double> y_out)
{
    const double span = last_x - first_x;
    // Five samples from 0 to 10 lie 2.5 apart, so x = 5 is position 2. With equal ends, each
    // position is 0.
    const double spacing = span == 0 ? 1 : span / (in.size() - 1);
    for (std::size_t i = 0; i < x_out.size(); ++i) {
        x_out[i] = x_out.size() == 1 ? first_x : first_x + i * span / (x_out.size() - 1);
        y_out[i] = InterpolateAt((x_out[i] - first_x) / spacing, in, taps / 2, cutoff);
    }
}

} // namespace common
