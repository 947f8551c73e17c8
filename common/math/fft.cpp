/*
 * Transforms samples in place by reordering them and then merging blocks of doubling size; the
 * length must be a power of two, though an empty span passes through unchanged.
 */
#include "common/math/fft.h"

#include <numbers>
#include <utility>

namespace common {
namespace {

using Complex = std::complex<double>;

void PermuteBitReversed(std::span<Complex> samples)
{
    std::size_t reversed = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        std::size_t bit = samples.size() / 2;
        // Adds one with the carry running from the top bit down: for 8 samples `reversed` goes 0,
        // 4, 2, 6, 1, 5, 3, 7.
        for (; reversed & bit; bit /= 2)
            reversed ^= bit;
        reversed |= bit;
        // Without this test each pair would be swapped twice, back to where it began.
        if (i < reversed)
            std::swap(samples[i], samples[reversed]);
    }
}

} // namespace

void Fft_transformRadix2(std::span<Complex> samples)
{
    PermuteBitReversed(samples);
    for (std::size_t size = 2; size <= samples.size(); size *= 2) {
        const std::size_t half = size / 2;
        // Each twiddle factor serves all blocks at once: n of them in all, and no table to allocate.
        for (std::size_t k = 0; k < half; ++k) {
            const Complex twiddle = std::polar(1.0, -2 * std::numbers::pi * k / size);
            for (std::size_t j = k; j < samples.size(); j += size) {
                const Complex turned = samples[j + half] * twiddle;
                samples[j + half] = samples[j] - turned;
                samples[j] += turned;
            }
        }
    }
}

void InverseFft(std::span<Complex> bins)
{
    // Conjugating before and after flips the sign of the forward exponent; dividing by the length
    // makes a round trip return the input.
    for (Complex& bin : bins)
        bin = std::conj(bin);
    Fft_transformRadix2(bins);
    for (Complex& bin : bins)
        bin = std::conj(bin) / static_cast<double>(bins.size());
}

} // namespace common
