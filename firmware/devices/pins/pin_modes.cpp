/*
 * Holds one row per pin mode with its name, the capability a pin needs for it and the function
 * that the pin is switched to. ExtCfg looks modes up through TraitsOf, and the list of names is
 * derived from the same rows. The rows are found by mode number, so their order must match
 * PinMode.
 */
#include "firmware/devices/pins/pin_modes.h"

#include <algorithm>

#include "firmware/editions/edition.h"

namespace fw {
namespace {

using enum GpioFunction;

// With no bits set there is nothing a pin could match, so the mode stays listed by name but cannot
// be set.
constexpr uint64_t kRefused = 0;
constexpr uint64_t kAnyGpio = kCanDigitalIn;

// Keeps the row on other chips, so that the later modes do not shift, but makes it impossible to
// set.
constexpr uint64_t Rp2350Only(uint64_t capability)
{
    return kEdition.is_rp2350 ? capability : kRefused;
}

// The capability bits run on from kCanPwm0A by slice and channel: PWM3B is shifted by 2 * 3 + 1 =
// 7. PWM8A is shifted by 16, although its mode number does not directly follow that of PWM7B.
constexpr PinModeTraits PwmOutput(const char* name, int slice, bool channel_b)
{
    return {name, kCanPwm0A << (2 * slice + channel_b), Pwm};
}

// In the order of PinMode.
// clang-format off
constexpr PinModeTraits kModes[] = {
    {"OFF", kAnyGpio, None},
    {"AIN", kCanAnalogueIn},
    {"DIN", kCanDigitalIn},
    {"FIN", kCanDigitalIn},
    {"PER", kCanDigitalIn},
    {"CIN", kCanDigitalIn},
    {"INTH", kCanDigitalIn},
    {"INTL", kCanDigitalIn},
    {"DOUT", kCanDigitalOut},
    {"HEARTBEAT", kRefused},
    {"INTB", kCanDigitalIn},
    {"UART0TX", kCanUart0Tx, Uart},
    {"UART0RX", kCanUart0Rx, Uart},
    {"UART1TX", kCanUart1Tx, Uart},
    {"UART1RX", kCanUart1Rx, Uart},
    {"I2C0SDA", kCanI2c0Sda, I2c},
    {"I2C0SCL", kCanI2c0Scl, I2c},
    {"I2C1SDA", kCanI2c1Sda, I2c},
    {"I2C1SCL", kCanI2c1Scl, I2c},
    {"SPI0RX", kCanSpi0Rx, Spi},
    {"SPI0TX", kCanSpi0Tx, Spi},
    {"SPI0SCK", kCanSpi0Sck, Spi},
    {"SPI1RX", kCanSpi1Rx, Spi},
    {"SPI1TX", kCanSpi1Tx, Spi},
    {"SPI1SCK", kCanSpi1Sck, Spi},
    {"IR", kAnyGpio},
    {"INT1", kRefused},
    {"INT2", kRefused},
    {"INT3", kRefused},
    {"INT4", kRefused},
    PwmOutput("PWM0A", 0, false), PwmOutput("PWM0B", 0, true),
    PwmOutput("PWM1A", 1, false), PwmOutput("PWM1B", 1, true),
    PwmOutput("PWM2A", 2, false), PwmOutput("PWM2B", 2, true),
    PwmOutput("PWM3A", 3, false), PwmOutput("PWM3B", 3, true),
    PwmOutput("PWM4A", 4, false), PwmOutput("PWM4B", 4, true),
    PwmOutput("PWM5A", 5, false), PwmOutput("PWM5B", 5, true),
    PwmOutput("PWM6A", 6, false), PwmOutput("PWM6B", 6, true),
    PwmOutput("PWM7A", 7, false), PwmOutput("PWM7B", 7, true),
    {"ADCRAW", kCanAnalogueIn},
    PwmOutput("PWM8A", 8, false), PwmOutput("PWM8B", 8, true),
    PwmOutput("PWM9A", 9, false), PwmOutput("PWM9B", 9, true),
    PwmOutput("PWM10A", 10, false), PwmOutput("PWM10B", 10, true),
    PwmOutput("PWM11A", 11, false), PwmOutput("PWM11B", 11, true),
    {"PIO0", kCanDigitalOut, Pio0},
    {"PIO1", kCanDigitalOut, Pio1},
    {"PIO2", Rp2350Only(kCanDigitalOut), Pio2},
    {"FFIN", Rp2350Only(kCanPwm0A << 1), Pwm},
};
// clang-format on
static_assert(std::size(kModes) == kPinModes);

constexpr PinModeTraits kUnknownMode{"Unknown", kRefused};

} // namespace

constexpr std::array<const char*, kPinModes> PinFunction = [] {
    std::array<const char*, kPinModes> names{};
    std::ranges::transform(kModes, names.begin(), &PinModeTraits::name);
    return names;
}();

const PinModeTraits& TraitsOf(PinMode mode)
{
    // PinMode is unsigned, so one comparison is enough. UsableMode gives 59 for a reserved pin,
    // which lands on kUnknownMode.
    return static_cast<int>(mode) < kPinModes ? kModes[static_cast<int>(mode)] : kUnknownMode;
}

} // namespace fw
