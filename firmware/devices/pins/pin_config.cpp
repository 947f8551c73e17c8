/*
 * Moves a pin from one use to the next and keeps the record of who holds it. Setting a mode checks
 * the pin, releases its old use, claims what the new mode needs, stores the entry and only then
 * connects the pin. That order matters, because the steps read the entry and the signal table as
 * they go. Reservations are bits laid over the mode, so a test for an exact mode fails on a
 * reserved pin.
 */
#include "firmware/devices/pins/pin_config.h"

#include <algorithm>

#include "firmware/devices/pins/counting.h"
#include "firmware/devices/pins/pin_io.h"
#include "firmware/devices/pins/pin_modes.h"
#include "firmware/devices/steppers/steppers.h"
#include "firmware/interpreter/errors.h"
#include "firmware/sim/chip/sio.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/system/boot/chip.h"
#include "firmware/system/interrupts/pin_interrupts.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/timers.h"

namespace fw {

int32_t ExtCurrentConfig[kMaxPin + 1];
bool I2C0locked, I2C1locked, SPI0locked, SPI1locked;

constinit std::array<uint8_t, kPinModes> signal_pins = [] {
    std::array<uint8_t, kPinModes> pins;
    pins.fill(kNoPin);
    return pins;
}();

namespace {

constexpr int kSettleUs = 2;

// Why the pin cannot be used, as a format that takes the pin twice; null when it can.
const char* PinRefusal(int pin, int flags)
{
    const int entry = PinEntry(pin);
    if (pin < 0 || pin > kMaxPin)
        return StandardMessage(Err::InvalidPin);
    if (IsInvalidPin(pin))
        return "Pin %/| is invalid";
    // Entries are compared as numbers, since a reservation outweighs every mode. A DOUT pin
    // reserved for a function is 8 + 512 = 520: it gets past this test and the next, and the last
    // one refuses it unless kAcceptInUse is set. A DS18B20 pin passes only with both
    // kAcceptDs18b20 and kAcceptInUse.
    if (entry >= kReservedForDs18b20 && entry < kReservedForFunction && !(flags & kAcceptDs18b20))
        return StandardMessage(Err::PinInUse);
    if (entry >= kReservedAtBoot && !(flags & kAcceptBootReserved))
        return "Pin %/| is reserved on startup";
    if (entry >= kReservedForDs18b20 && !(flags & kAcceptInUse))
        return StandardMessage(Err::PinInUse);
    return nullptr;
}

void RequireCapability(int pin, PinMode mode)
{
    // Which GPIOs have an ADC channel depends on the chip package, so the capability bit alone
    // does not settle it.
    const bool wrong_package = IsAnalogue(mode) && common::AdcChannelOfGpio(GpioOf(pin), !rp2350a) < 0;
    const bool cannot_count = IsCounting(mode) && CountingPinIndex(pin) < 0;
    if (!PinCan(pin, TraitsOf(mode).capability) || wrong_package || cannot_count)
        StandardError(Err::InvalidConfiguration);
}

// A signal can be on one pin only.
void RequireSignalFree(PinMode signal, int pin)
{
    if (const int holder = SignalPin(signal); holder != kNoPin && holder != pin)
        StandardError(Err::AlreadySetToPin, holder);
}

void ClaimSignal(PinMode signal, int pin)
{
    RequireSignalFree(signal, pin);
    SignalPin(signal) = static_cast<uint8_t>(pin);
}

// Runs before ReleasePin, so a refused UART request leaves the pin's present use as it was.
void RequireUartFree(int pin, PinMode mode)
{
    RequireCapability(pin, mode);
    const int uart = mode >= PinMode::Uart1Tx;
    // The right-hand side is the console's UART number: a masked value of 1 gives 0, so Uart0Tx
    // and Uart0Rx clash with it; other values give 1.
    if (Option.SerialConsole && uart == ((Option.SerialConsole & kSerialConsolePortMask) != 1))
        error("UART% in use for Console", uart);
    // The GPS UART follows from its transmit pin: UART0 if the pin can carry UART0 TX, otherwise
    // UART1.
    if (Option.GPSTX && uart == !PinCan(Option.GPSTX, kCanUart0Tx))
        error("UART% in use for GPS", uart);
    RequireSignalFree(mode, pin);
}

void RequireBusFree(PinMode mode)
{
    // The rows refer to the lock flags rather than copy them, so the loop sees their present
    // values.
    static constexpr struct {
        PinMode first, last;
        const bool& locked;
        const char* message;
    } kBuses[] = {
        {PinMode::I2c0Sda, PinMode::I2c0Scl, I2C0locked, "I2C in use for SYSTEM I2C"},
        {PinMode::I2c1Sda, PinMode::I2c1Scl, I2C1locked, "I2C2 in use for SYSTEM I2C"},
        {PinMode::Spi0Rx, PinMode::Spi0Sck, SPI0locked, "SPI in use for SYSTEM SPI"},
        {PinMode::Spi1Rx, PinMode::Spi1Sck, SPI1locked, "SPI2 in use for SYSTEM SPI"},
    };
    for (const auto& bus : kBuses) {
        if (mode >= bus.first && mode <= bus.last && bus.locked)
            error(bus.message);
    }
}

void ReleasePin(int pin)
{
    const unsigned gpio = GpioOf(pin);
    ClearPin(pin);
    StopCounting(pin);
    gpio_disable_pulls(gpio);
    // Needs the entry of the outgoing mode, so ExtCfg may store the new one only after this.
    if (IsAnalogue(UsableMode(pin)))
        PinSetBit(pin, PinOp::LeaveAnalogue);
    RemovePinInterrupt(pin);
    gpio_set_input_enabled(gpio, false);
    gpio_deinit(gpio);
    gpio_set_input_hysteresis_enabled(gpio, true);
}

// Whatever may still refuse the mode, and the set-up that is the mode's own.
void PrepareMode(int pin, PinMode mode, int option)
{
    if (mode == PinMode::FastFrequency && StepperInitialised())
        error("FAST TIMER incompatible with STEPPER");
    RequireCapability(pin, mode);
    RequireBusFree(mode);

    if (IsDigitalInput(mode)) {
        if (option != 0)
            PinSetBit(pin, static_cast<PinOp>(option));
    } else if (IsCounting(mode)) {
        StartCounting(pin, mode, option);
    } else if (mode == PinMode::FastFrequency) {
        // Claims the PWM signal of the slice's B channel, not one of its own, so that a PWM output
        // there and the fast counter exclude each other.
        ClaimSignal(PwmMode(kFastCounterSlice, true), pin);
        StartFastCounting(option);
    } else if (mode == PinMode::DigitalOut || IsPio(mode)) {
        gpio_set_drive_strength(GpioOf(pin), DriveStrength::Ma8);
    } else if (!IsAnalogue(mode)) {
        // UART, I2C, SPI, IR and PWM modes end up here. ReleasePin must have run already, as its
        // ClearPin would wipe this claim.
        ClaimSignal(mode, pin);
    }
}

void ConnectToProcessor(int pin, PinMode mode)
{
    const unsigned gpio = GpioOf(pin);
    // The latch comes first, so that an output that was preset high never dips.
    if (mode == PinMode::DigitalOut && (pinmask & GpioBit(gpio)))
        gpio_put(gpio, true);
    // A preset level is used up by the first mode set through here, whether or not that mode is an
    // output.
    pinmask &= ~GpioBit(gpio);
    PinSetBit(pin, mode == PinMode::DigitalOut ? PinOp::MakeOutput : PinOp::MakeInput);

    // ExtSet accepts the pin because its entry already says Off. It leaves the latch low, the
    // pull-down on and the input buffer off.
    if (mode == PinMode::Off)
        ExtSet(pin, 0);
    else if (IsAnalogue(mode))
        PinSetBit(pin, PinOp::MakeAnalogue);
}

void ConnectToPeripheral(int pin, PinMode mode)
{
    const unsigned gpio = GpioOf(pin);
    if (IsPio(mode))
        gpio_set_input_enabled(gpio, true);
    if (mode == PwmMode(2, false)) {
        gpio_set_drive_strength(gpio, DriveStrength::Ma8);
        gpio_set_slew_rate(gpio, SlewRate::Fast);
    }
    gpio_set_function(gpio, TraitsOf(mode).function);
    // An idle UART line is high, so the pull-up keeps an unconnected input from looking like a
    // start bit.
    if (mode == PinMode::Uart0Rx || mode == PinMode::Uart1Rx)
        gpio_pull_up(gpio);
}

} // namespace

bool CheckPin(int pin, int flags)
{
    if (pin > HighestPin() && pin <= kMaxPin)
        error("Pin | is invalid", pin);
    const char* refusal = PinRefusal(pin, flags);
    if (refusal && !(flags & kCheckQuietly))
        error(refusal, pin, pin);
    return !refusal;
}

void CheckPinIsFree(int pin)
{
    CheckPin(pin, 0);
    if (!PinIs(pin, PinMode::Off))
        StandardError(Err::PinInUse, pin, pin);
}

void ExtCfg(int pin, PinMode mode, int option)
{
    // Boot reservations are not accepted here; ReleaseReservation has to take them away first.
    CheckPin(pin, kAcceptDs18b20 | kAcceptInUse);
    if (TraitsOf(mode).function == GpioFunction::Uart)
        RequireUartFree(pin, mode);

    ReleasePin(pin);
    if (mode != PinMode::Off) {
        gpio_init(GpioOf(pin));
        PrepareMode(pin, mode, option);
    }

    // Overwrites the whole entry, which also drops the reservations: 520 becomes 0 when the mode
    // is Off.
    ExtCurrentConfig[pin] = static_cast<int>(mode);
    if (mode <= PinMode::InterruptBoth || IsAnalogue(mode))
        ConnectToProcessor(pin, mode);
    else
        ConnectToPeripheral(pin, mode);
    uSec(kSettleUs);
}

void ExtCfg(int pin, PinReservation reservation)
{
    CheckPin(pin, kAcceptDs18b20 | kAcceptInUse);
    // The mode survives underneath, but PinIs no longer matches it, so ExtSet and PinVal stop
    // serving the pin.
    ExtCurrentConfig[pin] |= reservation;
}

void ExtCfg(int pin, int mode, int option)
{
    // PinMode has eight bits, so a cast of -256 would wrap to 0 and switch the pin off. Negative
    // numbers become kPinModes instead, which has no capability and is refused.
    if (mode >= kReservedForDs18b20)
        ExtCfg(pin, static_cast<PinReservation>(mode));
    else
        ExtCfg(pin, static_cast<PinMode>(mode < 0 ? kPinModes : mode), option);
}

void ReserveAtBoot(int pin)
{
    if (!IsInvalidPin(pin))
        ExtCurrentConfig[pin] |= kReservedAtBoot;
}

void ReleaseReservation(int pin, PinReservation reservation)
{
    ExtCurrentConfig[PinRow(pin).pin] &= ~reservation;
}

void ForcePinOff(int pin)
{
    if (IsInvalidPin(pin))
        return;
    // Has to precede ExtCfg, which raises an error for a pin still reserved at boot.
    ReleaseReservation(pin, kReservedAtBoot);
    ExtCfg(pin, PinMode::Off);
}

void ClearPin(int pin)
{
    std::ranges::replace(signal_pins, pin, uint8_t{kNoPin});
}

void RemovePinInterrupt(int pin)
{
    for (PinInterrupt& row : inttbl) {
        if (row.pin == pin) {
            row.pin = 0;
            IntPinDisarm(pin);
        }
    }
}

bool ProgramOwnsSpi(int spi)
{
    const bool locked = spi == 0 ? SPI0locked : SPI1locked;
    const uint8_t tx_pin = spi == 0 ? SPI0TXpin : SPI1TXpin;
    // Assigned pins are not enough: a TX pin in mode Spi0Tx has entry 20 and gives false, while 20
    // + 512 = 532 gives true.
    return !locked && tx_pin != kNoPin && PinEntry(tx_pin) >= kReservedForFunction;
}

} // namespace fw
