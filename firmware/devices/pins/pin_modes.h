// What each pin mode asks of a pin, and what it connects the pin to.
#pragma once

#include <cstdint>

#include "firmware/devices/pins/pin_config.h"
#include "firmware/sim/sdk/gpio.h"

namespace fw {

struct PinModeTraits {
    const char* name;
    uint64_t capability; // any of these bits; none for a mode that cannot be set
    GpioFunction function = GpioFunction::Sio;
};

// A mode that does not exist has no capability.
const PinModeTraits& TraitsOf(PinMode mode);

constexpr bool IsAnalogue(PinMode mode)
{
    return mode == PinMode::AnalogueIn || mode == PinMode::AnalogueRaw;
}

constexpr bool IsInterrupt(PinMode mode)
{
    return mode == PinMode::InterruptHigh || mode == PinMode::InterruptLow || mode == PinMode::InterruptBoth;
}

constexpr bool IsDigitalInput(PinMode mode)
{
    return mode == PinMode::DigitalIn || IsInterrupt(mode);
}

constexpr bool IsCounting(PinMode mode)
{
    return mode >= PinMode::Frequency && mode <= PinMode::Counter;
}

constexpr bool IsPio(PinMode mode)
{
    return mode >= PinMode::Pio0 && mode <= PinMode::Pio2;
}

// The pin's mode as programs may use it: a reserved pin is in none of the real modes.
inline PinMode UsableMode(int pin)
{
    return PinEntry(pin) < kPinModes ? ModeOf(pin) : PinMode{kPinModes};
}

} // namespace fw
