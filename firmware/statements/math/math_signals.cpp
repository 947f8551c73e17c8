// MATH FFT, MATH SINC and MATH SENSORFUSION.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

#include "common/math/attitude_filter.h"
#include "common/math/fft.h"
#include "common/math/sinc_filter.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/numeric_functions.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/statements/math/math_forms.h"
#include "firmware/system/time/timers.h"

namespace fw {
namespace {

using Complex = std::complex<double>;

constexpr int kLargestFft = 32768;

// Survives RUN and END; only a restart of the firmware brings back the level orientation.
constinit common::AttitudeFilter g_attitude;

FloatArray Samples(Text text, int argument, bool writable = false)
{
    return parsefloatarray(text, {.argument = argument, .rank = 1, .writable = writable});
}

void RequireFftSize(int count)
{
    if (!common::IsFftSize(count) || count > kLargestFft)
        error("array size must be a power of 2, at least 2");
}

// A spectrum s(2, n): the real part of bin k at s(base, k), the imaginary part beside it.
std::span<Complex> Spectrum(Text text, int argument, int bins, bool writable = false)
{
    const FloatArray array = parsefloatarray(text, {.argument = argument, .writable = writable});
    if (array.rank != 2 || array.Extent(0) != 2)
        error("Argument % must be a 2 x n array", argument);
    if (array.Extent(1) != bins)
        StandardError(Err::ArraySizeMismatch);
    return {reinterpret_cast<Complex*>(array.data()), static_cast<size_t>(bins)};
}

std::span<Complex> TransformedCopy(const FloatArray& samples)
{
    const std::span<Complex> bins(GetTempArray<Complex>(samples.count), samples.count);
    for (int i = 0; i < samples.count; ++i)
        bins[i] = samples[i];
    common::Fft_transformRadix2(bins);
    return bins;
}

template <typename Measure>
void MeasureSpectrum(Text text, Measure measure)
{
    const Arguments args = ExactArguments(text, 2);
    const FloatArray in = Samples(args[0], 1);
    const FloatArray out = Samples(args[1], 2, true);
    if (in.count != out.count)
        StandardError(Err::ArraySizeMismatch);
    RequireFftSize(in.count);
    const std::span<const Complex> bins = TransformedCopy(in);
    for (int k = 0; k < in.count; ++k)
        out[k] = measure(bins[k]);
}

// MATH FFT INVERSE in(,), out()
void Inverse(Text text)
{
    const Arguments args = ExactArguments(text, 2);
    const FloatArray out = Samples(args[1], 2, true);
    RequireFftSize(out.count);
    const std::span<const Complex> in = Spectrum(args[0], 1, out.count);
    const std::span<Complex> samples(GetTempArray<Complex>(out.count), out.count);
    std::ranges::copy(in, samples.begin());
    common::InverseFft(samples);
    for (int k = 0; k < out.count; ++k)
        out[k] = samples[k].real();
}

// MATH FFT in(), out(,)
void Forward(Text text)
{
    const Arguments args = ExactArguments(text, 2);
    const FloatArray in = Samples(args[0], 1);
    RequireFftSize(in.count);
    const std::span<Complex> out = Spectrum(args[1], 2, in.count, true);
    // Through a copy, should the samples and the spectrum share storage.
    const std::span<Complex> bins(GetTempArray<Complex>(in.count), in.count);
    for (int i = 0; i < in.count; ++i)
        bins[i] = in[i];
    common::Fft_transformRadix2(bins);
    std::ranges::copy(bins, out.begin());
}

std::span<double> CopyOf(const FloatArray& array, int count)
{
    const std::span<double> copy(GetTempArray<double>(count), count);
    for (int i = 0; i < count; ++i)
        copy[i] = array[i];
    return copy;
}

FloatArray AtLeast(Text text, int argument, int count, bool writable = false)
{
    const FloatArray array = Samples(text, argument, writable);
    if (array.count < count)
        StandardError(Err::ArraySize);
    return array;
}

double OptionalVariable(Text text, double absent)
{
    return *text ? getnumber(text) : absent;
}

} // namespace

// MATH FFT [INVERSE | MAGNITUDE | PHASE] in, out
void cmd_FFT(Text text)
{
    static constexpr Subcommand kForms[] = {
        {"INVERSE", Inverse},
        {"MAGNITUDE", [](Text rest) { MeasureSpectrum(rest, [](Complex bin) { return std::abs(bin); }); }},
        {"PHASE", [](Text rest) { MeasureSpectrum(rest, [](Complex bin) { return std::arg(bin); }); }},
    };
    if (!TrySubcommand(text, kForms))
        Forward(text);
}

// MATH SINC x_in(), y_in(), count, [count_out,] taps, cutoff, x_out(), y_out()
void MathSinc(Text text)
{
    const Arguments args = ArgumentsBetween(text, 7, 8);
    const int shift = args.size() == 8;
    const int count = args.Int(2, 1, 10000);
    const int count_out = shift ? args.Int(3, 1, 20000) : count;
    const int taps = args.Int(3 + shift, common::kMinSincTaps, common::kMaxSincTaps);
    const double cutoff = args.Number(4 + shift);
    if (!(cutoff > 0 && cutoff <= 0.5))
        error("Frequency must be >0 and <=0.5");
    const std::span<const double> x_in = CopyOf(AtLeast(args[0], 1, count), count);
    const std::span<const double> y_in = CopyOf(AtLeast(args[1], 2, count), count);
    const FloatArray x_out = AtLeast(args[5 + shift], 6 + shift, count_out, true);
    const FloatArray y_out = AtLeast(args[6 + shift], 7 + shift, count_out, true);
    const std::span<double> x(x_out.data(), count_out);
    const std::span<double> y(y_out.data(), count_out);
    if (count_out == count) {
        common::sinc_filter(x_in, taps, cutoff, x);
        common::sinc_filter(y_in, taps, cutoff, y);
        return;
    }
    if (count < 2)
        error("Interpolation needs at least 2 input points");
    common::sinc_filter_interpolate(x_in.front(), x_in.back(), y_in, taps, cutoff, x, y);
}

// MATH SENSORFUSION MADGWICK | MAHONY ax, ay, az, gx, gy, gz, mx, my, mz, pitch, roll, yaw [, gains]
void cmd_SensorFusion(Text text)
{
    static constexpr KeywordValue<bool> kFilters[] = {{"MADGWICK", true}, {"MAHONY", false}};
    const auto* filter = MatchKeyword(text, kFilters);
    if (!filter)
        error("Invalid command");
    const bool madgwick = filter->value;
    const Arguments args(text, 16);
    if (args.size() < 12)
        error("Incorrect number of parameters");
    if (args.size() > (madgwick ? 13 : 14))
        StandardError(Err::ArgumentCount);

    common::MotionSample sample{};
    for (int axis = 0; axis < 3; ++axis) {
        sample.acceleration[axis] = args.Number(axis);
        sample.rotation_rate[axis] = args.Number(3 + axis) / optionangle;
    }
    if (args.Has(6))
        sample.field = common::Vector3{args.Number(6), OptionalVariable(args[7], 0), OptionalVariable(args[8], 0)};
    const Variable angles[3] = {FindWritable(args[9], kTypeFloat), FindWritable(args[10], kTypeFloat),
                                FindWritable(args[11], kTypeFloat)};

    const uint32_t state = save_and_disable_interrupts();
    const uint32_t elapsed_ms = AHRSTimer;
    AHRSTimer = 0;
    restore_interrupts(state);
    sample.seconds = std::min(elapsed_ms / 1000.0, 1.0);

    const bool moved = madgwick
                           ? g_attitude.MadgwickQuaternionUpdate(sample, args.NumberOr(12, 0.5))
                           : g_attitude.MahonyQuaternionUpdate(sample, args.NumberOr(12, 10), args.NumberOr(13, 0));
    if (!moved)
        return;
    const common::EulerAngles result = g_attitude.Angles();
    angles[0].SetNumber(result.pitch * optionangle);
    angles[1].SetNumber(result.roll * optionangle);
    angles[2].SetNumber(result.yaw * optionangle);
}

} // namespace fw
