// The Mandelbrot iteration of both engines, in fixed point with 24 fraction bits.
#pragma once

#include <array>
#include <cstdint>

namespace common {

inline constexpr int32_t kMandelbrotOne = 1 << 24;

// The 24-bit colour of the point: black inside the set, else one of sixteen by the step at which it escapes.
constexpr int MandelbrotColour(int32_t real, int32_t imaginary, int iteration_limit)
{
    constexpr std::array<int, 16> kPalette = {0x0000FF, 0x0040FF, 0x0080FF, 0x00FFFF, 0x008000, 0x00FF00,
                                              0x004000, 0xFFFF00, 0xFF8000, 0xFF4000, 0xFF0000, 0xFF00FF,
                                              0xFF40FF, 0xFF80FF, 0xFFFFFF, 0x0000FF};
    int64_t z_real = 0;
    int64_t z_imaginary = 0;
    for (int step = 0; step < iteration_limit; ++step) {
        const int64_t real_squared = z_real * z_real >> 24;
        const int64_t imaginary_squared = z_imaginary * z_imaginary >> 24;
        if (static_cast<int32_t>(real_squared + imaginary_squared) > 4 * kMandelbrotOne)
            return kPalette[step % kPalette.size()];
        z_imaginary = static_cast<int32_t>((z_real * z_imaginary >> 23) + imaginary);
        z_real = static_cast<int32_t>(real_squared - imaginary_squared + real);
    }
    return 0;
}

} // namespace common
