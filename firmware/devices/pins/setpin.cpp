// SETPIN
#include <algorithm>
#include <optional>
#include <span>

#include "firmware/devices/pins/counting.h"
#include "firmware/devices/pins/pin_io.h"
#include "firmware/devices/pins/pin_modes.h"
#include "firmware/devices/pwm/slices.h"
#include "firmware/interpreter/basic.h"
#include "firmware/sim/chip/registers.h"
#include "firmware/system/interrupts/pin_interrupts.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

using enum PinMode;

constexpr int kModeArgument = 1;
// The interrupt modes have their routine here, and their pull one place later.
constexpr int kOptionArgument = 2;

// The modes that are named by a keyword of their own; the PWM outputs are named as PinFunction names them.
constexpr KeywordValue<PinMode> kModeKeywords[] = {
    {"OFF", Off},
    {"0", Off},
    {"AIN", AnalogueIn},
    {"ARAW", AnalogueRaw},
    {"DIN", DigitalIn},
    {"FIN", Frequency},
    {"PIN", Period},
    {"CIN", Counter},
    {"INTH", InterruptHigh},
    {"INTL", InterruptLow},
    {"INTB", InterruptBoth},
    {"DOUT", DigitalOut},
    {"HEARTBEAT", Heartbeat},
    {"IR", Ir},
    {"PIO0", Pio0},
    {"PIO1", Pio1},
};
constexpr KeywordValue<PinMode> kRp2350ModeKeywords[] = {{"FFIN", FastFrequency}, {"PIO2", Pio2}};

// A bus's signals follow each other in PinMode.
struct Bus {
    const char* keyword;
    PinMode first_signal;
};
constexpr Bus kTwoPinBuses[] = {{"COM1", Uart0Tx}, {"COM2", Uart1Tx}, {"I2C", I2c0Sda}, {"I2C2", I2c1Sda}};
constexpr Bus kThreePinBuses[] = {{"SPI", Spi0Rx}, {"SPI2", Spi1Rx}};

PinMode ModeAfter(PinMode mode, int steps)
{
    return static_cast<PinMode>(static_cast<int>(mode) + steps);
}

std::optional<PinMode> FindPwmMode(Text text, int pin)
{
    for (int slice = 0; slice < kPwmSlices; ++slice) {
        for (const PinMode mode : {PwmMode(slice, false), PwmMode(slice, true)}) {
            if (checkstring(text, TraitsOf(mode).name))
                return mode;
        }
    }
    // A bare PWM takes the slice and channel from the pin's row: pin 15, which is GP11, gives
    // slice 5, channel B.
    if (checkstring(text, "PWM"))
        return PwmMode(PinRow(pin).PwmSlice(), PinRow(pin).IsPwmChannelB());
    return std::nullopt;
}

std::optional<PinMode> FindMode(Text text, int pin)
{
    if (const auto* row = MatchKeyword(text, kModeKeywords))
        return row->value;
    if (const auto* row = kEdition.is_rp2350 ? MatchKeyword(text, kRp2350ModeKeywords) : nullptr)
        return row->value;
    if (checkstring(text, "INT")) {
        // INT works only on counting pins; index 0 gives Int1, and each further index the mode
        // that follows, so the order in PinMode matters.
        if (CountingPinIndex(pin) < 0)
            StandardError(Err::InvalidConfiguration);
        return ModeAfter(Int1, CountingPinIndex(pin));
    }
    // No match is not an error yet: the argument may be a second pin, and cmd_setpin then tries
    // the bus forms.
    return FindPwmMode(text, pin);
}

// ---- The options of the modes ----

int GetPull(const Arguments& args, int n)
{
    if (n >= args.size())
        return 0;
    if (!args.Is(n, "PULLUP") && !args.Is(n, "PULLDOWN"))
        StandardError(Err::InvalidConfiguration);
    // The operation is passed on as an int, and Configure compares it with PullDown.
    return static_cast<int>(args.Is(n, "PULLUP") ? PinOp::PullUp : PinOp::PullDown);
}

int GetBitCount(const Arguments& args)
{
    // The range lets 9 and 11 through, so the test for even numbers leaves 8, 10 and 12.
    const auto bits = static_cast<int>(args.Int(kOptionArgument, 8, 12, 12));
    if (bits % 2 != 0)
        error("Invalid bit count");
    return bits;
}

int GetGateTime(const Arguments& args)
{
    return static_cast<int>(args.Int(kOptionArgument, 1, 100'000, 1000));
}

void RequireFastCounter(int pin)
{
    if (pin != kFastCounterPin)
        error("Use pin2/GP1 for fast counter");
    // The counter needs its PWM slice to itself, so it is refused while the backlight, the audio
    // or the camera holds that slice.
    if (BacklightSlice == kFastCounterSlice)
        error("Channel in use for LCD backlight");
    if (Option.AUDIO_SLICE == kFastCounterSlice)
        error("Channel in use for Audio");
    if (CameraSlice == kFastCounterSlice)
        error("Channel in use for Camera");
}

int GetOption(const Arguments& args, int pin, PinMode mode)
{
    switch (mode) {
    case AnalogueIn:
    case AnalogueRaw: return GetBitCount(args);
    case DigitalIn: return GetPull(args, kOptionArgument);
    case InterruptHigh:
    case InterruptLow:
    case InterruptBoth: return GetPull(args, kOptionArgument + 1);
    case Frequency: return GetGateTime(args);
    case Period: return static_cast<int>(args.Int(kOptionArgument, 1, 10'000, 1));
    case Counter: return static_cast<int>(args.Int(kOptionArgument, 1, 10, 1));
    case FastFrequency: RequireFastCounter(pin); return GetGateTime(args);
    default:
        // These modes take no option, so a third argument is an error and not ignored.
        if (args.size() > kOptionArgument)
            error("Unexpected text");
        return 0;
    }
}

// ---- Setting the pins ----

// Without GUI controls, a program may take the touch controller's interrupt line, but only as an interrupt.
void LendTouchPin(int pin, PinMode mode)
{
    // Other pins, and the touch line while GUI controls exist, are left as they are for CheckPin
    // to judge.
    if (pin != Option.TOUCH_IRQ || Option.MaxCtrls != 0)
        return;
    if (IsInterrupt(mode))
        ExtCurrentConfig[pin] = static_cast<int>(mode);
    else if (mode == Off)
        RemovePinInterrupt(pin);
    else
        error("Pin %/| is reserved on startup", pin, pin);
}

// The pull-down alone is too weak to empty a pad that was high.
void Discharge(int pin)
{
    // Low is set while the pad is still an input, so that it does not drive high when the output
    // is turned on.
    PinSetBit(pin, PinOp::Low);
    PinSetBit(pin, PinOp::MakeOutput);
    PinSetBit(pin, PinOp::MakeInput);
}

void Configure(int pin, PinMode mode, int option)
{
    // The order matters: the touch line is lent before the check, and the pad is emptied before
    // ExtCfg sets up the input with its pull.
    LendTouchPin(pin, mode);
    CheckPin(pin, kAcceptDs18b20);
    if (IsDigitalInput(mode) && option == static_cast<int>(PinOp::PullDown))
        Discharge(pin);
    ExtCfg(pin, mode, option);
}

void AttachInterrupt(const Arguments& args, int pin, PinMode mode)
{
    if (args.size() <= kOptionArgument)
        StandardError(Err::ArgumentCount);
    // A row with pin 0 is free, since 0 is no pin.
    PinInterrupt* const row = std::ranges::find(inttbl, 0, &PinInterrupt::pin);
    if (row == std::end(inttbl))
        error("Too many interrupts");

    const InterruptRoutine routine = GetIntAddress(args[kOptionArgument]);
    const PinEdge edge = mode == InterruptHigh  ? PinEdge::Rising
                         : mode == InterruptLow ? PinEdge::Falling
                                                : PinEdge::Both;
    // Comes after Configure, so the level read here is that of the pin in its new mode, and it is
    // kept as the starting level.
    IntPinArm(pin);
    *row = {.pin = pin, .last_level = static_cast<int>(ExtInp(pin)), .routine = routine, .edge = edge};
}

// The pins may come in any order: each takes the one signal of the bus that it can carry.
void SetBusPins(const Arguments& args, int first_pin, const Bus& bus, int count)
{
    // 0 marks a signal without a pin; getpinarg never returns it.
    std::array<int, 3> pin_of_signal = {};
    for (int n = 0; n < count; ++n) {
        const int pin = n == 0 ? first_pin : getpinarg(args[n]);
        int signal = 0;
        // For SETPIN GP1, GP0, COM1 the first pin is UART0 RX and lands at signal 1, the second is
        // UART0 TX and lands at signal 0.
        while (signal < count && !PinCan(pin, TraitsOf(ModeAfter(bus.first_signal, signal)).capability))
            ++signal;
        // Either the pin can carry no signal of this bus, or an earlier pin has taken the one it
        // carries, as with two TX pins.
        if (signal == count || pin_of_signal[signal] != 0)
            StandardError(Err::InvalidConfiguration);
        pin_of_signal[signal] = pin;
    }
    // A loop of its own, so that no pin is configured until all of them have found a signal.
    for (int signal = 0; signal < count; ++signal)
        Configure(pin_of_signal[signal], ModeAfter(bus.first_signal, signal), 0);
}

bool TrySetBus(const Arguments& args, int first_pin, std::span<const Bus> buses, int count)
{
    // The keyword follows the pins, so it stands at index 2 for two pins and 3 for three.
    Text keyword = args[count];
    const Bus* bus = MatchKeyword(keyword, buses);
    if (bus)
        SetBusPins(args, first_pin, *bus, count);
    return bus != nullptr;
}

} // namespace

// SETPIN pin, mode [, option]
// SETPIN pin, INTH | INTL | INTB, routine [, PULLUP | PULLDOWN]
// SETPIN pin, pin, COM1 | COM2 | I2C | I2C2
// SETPIN pin, pin, pin, SPI | SPI2
void cmd_setpin()
{
    const Arguments args(cmdline, 2, 4);
    const int pin = getpinarg(args[0]);
    if (const std::optional<PinMode> mode = FindMode(args[kModeArgument], pin)) {
        // GetOption runs before Configure is entered, so a bad option raises its error with the
        // pin untouched.
        Configure(pin, *mode, GetOption(args, pin, *mode));
        if (IsInterrupt(*mode))
            AttachInterrupt(args, pin, *mode);
    } else if (!TrySetBus(args, pin, kTwoPinBuses, 2) && !TrySetBus(args, pin, kThreePinBuses, 3)) {
        SyntaxError();
    }
}

} // namespace fw
