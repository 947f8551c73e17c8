// How the chip's GPIOs lie on the board, and which peripherals each can reach.
//
// Pins 1 to 40 are the header. The GPIOs that have no header pin are numbered on from 41.
#pragma once

#include <array>
#include <cstdint>

namespace common {

inline constexpr int kHeaderPins = 40;

inline constexpr std::array<uint8_t, 48> kPinOfGpio = {1,  2,  4,  5,  6,  7,  9,  10, 11, 12, 14, 15, 16, 17, 19, 20,
                                                       21, 22, 24, 25, 26, 27, 29, 41, 42, 43, 31, 32, 34, 44, 45, 46,
                                                       47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62};

// -1 for a power or control pin, and for a number that is no pin.
constexpr int GpioOfPin(int64_t pin)
{
    for (int gpio = 0; gpio < std::ssize(kPinOfGpio); ++gpio) {
        if (kPinOfGpio[gpio] == pin)
            return gpio;
    }
    return -1;
}

// An even GPIO is its slice's channel A, an odd one channel B.
constexpr int PwmSliceOfGpio(int gpio)
{
    return gpio < 32 ? gpio >> 1 & 7 : 8 + (gpio >> 1 & 3);
}

// The 48-GPIO package has its analogue inputs elsewhere, and twice as many.
constexpr int FirstAdcGpio(bool large_package)
{
    return large_package ? 40 : 26;
}

// -1 for a GPIO that is no analogue input on that package.
constexpr int AdcChannelOfGpio(int gpio, bool large_package)
{
    const int channel = gpio - FirstAdcGpio(large_package);
    return channel >= 0 && channel < (large_package ? 8 : 4) ? channel : -1;
}

} // namespace common
