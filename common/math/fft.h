// The radix-2 fast Fourier transform, in place.
#pragma once

#include <bit>
#include <complex>
#include <span>

namespace common {

constexpr bool IsFftSize(std::size_t count)
{
    return count >= 2 && std::has_single_bit(count);
}

// X(k) = sum of x(j) * exp(-2 pi i j k / n), unscaled. The size must pass IsFftSize.
void Fft_transformRadix2(std::span<std::complex<double>> samples);

// Undoes the transform, the division by n included.
void InverseFft(std::span<std::complex<double>> bins);

} // namespace common
