/*
 * Turns levels, counts and measurements into pin operations and back, according to the mode in the
 * pin's entry. PinSetBit and PinReadFunc work on the GPIO directly, while ExtSet, ExtInp and
 * PinVal look at the mode first. Writes to a pin that is off are remembered in pinmask, which
 * ExtCfg uses when the pin becomes an output.
 */
#include "firmware/devices/pins/pin_io.h"

#include "firmware/devices/pins/analogue.h"
#include "firmware/devices/pins/counting.h"
#include "firmware/devices/pins/pin_modes.h"
#include "firmware/interpreter/errors.h"
#include "firmware/sim/chip/sio.h"
#include "firmware/system/time/timers.h"

namespace fw {

uint64_t pinmask = 0;

namespace {

void SetDirection(unsigned gpio, bool out)
{
    constexpr int kSettleUs = 2;
    gpio_set_dir(gpio, out);
    uSec(kSettleUs);
}

// The pull follows the level, so a pin that is off and not driving still takes the level weakly.
void Drive(unsigned gpio, bool level)
{
    gpio_set_pulls(gpio, level, !level);
    gpio_put(gpio, level);
}

void PresetLevel(int pin, bool level)
{
    const unsigned gpio = GpioOf(pin);
    pinmask = level ? pinmask | GpioBit(gpio) : pinmask & ~GpioBit(gpio);
    gpio_set_input_enabled(gpio, false);
    last_adc = kNoPin;
}

// The modes must match exactly, so a reserved output, such as 8 + 512 = 520, is not writable.
bool IsWritable(int pin)
{
    return !IsInvalidPin(pin) && PinIsAnyOf(pin, PinMode::Off, PinMode::DigitalOut, PinMode::Counter);
}

} // namespace

void PinSetBit(int pin, PinOp op)
{
    // Drivers pass the pins of their options as they stand, and 0 there means that the line is not wired.
    if (PinCan(pin, kNotGpio))
        return;
    const unsigned gpio = GpioOf(pin);
    switch (op) {
    case PinOp::Low: return Drive(gpio, false);
    case PinOp::High: return Drive(gpio, true);
    case PinOp::Toggle: return gpio_toggle(gpio);
    case PinOp::PullUpOff:
    case PinOp::PullDownOff: return gpio_disable_pulls(gpio);
    case PinOp::PullUp: return gpio_pull_up(gpio);
    case PinOp::PullDown: return gpio_pull_down(gpio);
    // The latch is cleared before the direction turns, so the pin never drives the line high.
    case PinOp::OpenCollectorLow: gpio_put(gpio, false); return SetDirection(gpio, GPIO_OUT);
    case PinOp::OpenCollectorRelease: gpio_pull_up(gpio); return SetDirection(gpio, GPIO_IN);
    case PinOp::MakeInput: gpio_set_input_enabled(gpio, true); return SetDirection(gpio, GPIO_IN);
    case PinOp::MakeOutput:
        gpio_set_input_enabled(gpio, false);
        gpio_set_drive_strength(gpio, DriveStrength::Ma8);
        return SetDirection(gpio, GPIO_OUT);
    // The pulls and the digital input buffer are switched off because they would disturb the
    // voltage being measured.
    case PinOp::MakeAnalogue:
        gpio_set_dir(gpio, GPIO_IN);
        gpio_disable_pulls(gpio);
        gpio_set_input_enabled(gpio, false);
        return SelectAnaloguePin(pin);
    case PinOp::LeaveAnalogue: gpio_set_function(gpio, GpioFunction::Sio); return gpio_set_dir(gpio, GPIO_IN);
    }
    error("Unknown PinSetBit command");
}

int PinReadFunc(int pin)
{
    return !PinCan(pin, kNotGpio) && gpio_get(GpioOf(pin));
}

void ExtSet(int pin, int value)
{
    if (!IsWritable(pin))
        error("Pin %/| is not an output", pin, pin);
    // A counter takes the whole number; for the other modes any nonzero value means high.
    if (PinIs(pin, PinMode::Counter))
        return SetCount(pin, value);
    Drive(GpioOf(pin), value != 0);
    if (PinIs(pin, PinMode::Off))
        PresetLevel(pin, value != 0);
}

void PinPut(int pin, int value)
{
    if (IsWritable(pin))
        ExtSet(pin, value);
}

int64_t ExtInp(int pin)
{
    const PinMode mode = UsableMode(pin);
    if (IsAnalogue(mode))
        return ReadAnalogueRaw(pin);
    if (IsCounting(mode))
        return RawCount(pin);
    // An output has its input buffer off, so its level comes from the latch and not from the pad.
    return mode == PinMode::DigitalOut ? gpio_get_out_level(GpioOf(pin)) : PinReadFunc(pin);
}

bool ReadsAsInteger(int pin)
{
    const PinMode mode = UsableMode(pin);
    return IsDigitalInput(mode) || IsPio(mode) ||
           PinIsAnyOf(pin, PinMode::DigitalOut, PinMode::Counter, PinMode::AnalogueRaw);
}

bool ReadsAsFloat(int pin)
{
    return PinIsAnyOf(pin, PinMode::AnalogueIn, PinMode::Frequency, PinMode::Period, PinMode::FastFrequency);
}

double PinVal(int pin)
{
    // While a capture owns the ADC the result is 0, with no error raised; PIN() checks for that
    // case itself beforehand.
    if (IsAnalogue(UsableMode(pin)) && AdcCaptureRunning())
        return 0;
    if (ReadsAsFloat(pin))
        return PinIs(pin, PinMode::AnalogueIn) ? ReadAnalogueVolts(pin) : Measurement(pin);
    return ReadsAsInteger(pin) ? static_cast<double>(ExtInp(pin)) : 0;
}

} // namespace fw
