// Low-pass filtering and resampling with a sinc kernel under a Hamming window.
// `cutoff` is a fraction of the sample rate, above 0 and at most 0.5. No output may share storage with an input.
#pragma once

#include <span>

namespace common {

inline constexpr int kMinSincTaps = 3;
inline constexpr int kMaxSincTaps = 101;

// Filters with unity gain at DC, repeating the first and last sample beyond the ends. An even `taps` gains one.
void sinc_filter(std::span<const double> in, int taps, double cutoff, std::span<double> out);

// Resamples two or more evenly spaced samples, which lie from `first_x` to `last_x`, onto as many evenly spaced
// positions as the outputs hold.
void sinc_filter_interpolate(double first_x, double last_x, std::span<const double> in, int taps, double cutoff,
                             std::span<double> x_out, std::span<double> y_out);

} // namespace common
