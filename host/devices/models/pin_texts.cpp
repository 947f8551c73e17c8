/*
 * Composes the texts that tell what a pin is, how it is set and what it reads. BuildPinHoverText
 * puts the pin's name and place first, then DescribeUse picks the rest by the pin's mode.
 * GetPinUseText and GetPinValueText switch on the same mode for their short column texts. They
 * read the live pin, PWM, ADC and infrared state and change none of it, so a text is true just for
 * the moment it is built. GP numbers index g_PinState without a check and must be in range.
 */
#include "host/devices/models/pin_texts.h"

#include "host/devices/models/device_link.h"
#include "host/devices/models/ir_remote.h"
#include "host/devices/models/number_text.h"
#include "host/devices/models/pins.h"

#include <algorithm>
#include <vector>

namespace host {
namespace {

struct SupplyPin {
    int pin;
    std::string_view label;
    std::string_view purpose;
};

// Several header pins share this entry, so its pin number is a filler; callers print the number
// they asked about.
constexpr SupplyPin kGround = {0, "GND", "Ground (0 V)"};

constexpr SupplyPin kSupplyPins[] = {
    {30, "RUN", "RUN: pull it low to reset the Zedu"},
    {35, "ADC_VREF", "ADC_VREF: the reference for the analogue inputs (3.3 V)"},
    {36, "3V3 (OUT)", "3.3 V out from the Zedu's regulator (up to 300 mA)"},
    {37, "3V3_EN", "3V3_EN: pull it low to switch the 3.3 V regulator off"},
    {39, "VSYS", "VSYS: power in, 1.8 V to 5.5 V"},
    {40, "VBUS", "VBUS: 5 V from the USB socket"},
};

struct BusSignal {
    const char* name;
    std::vector<int> pins;
};

// These are GP numbers, not header pins. One GP may stand under several signals, as GP0 does under
// COM1 TX and SPI RX.
const BusSignal kBusSignals[] = {
    {"COM1 TX", {0, 12, 16, 28}}, {"COM1 RX", {1, 13, 17}}, {"COM2 TX", {4, 8, 20}}, {"COM2 RX", {5, 9, 21}},
    {"SPI RX", {0, 4, 16}},       {"SPI CLK", {2, 6, 18}},  {"SPI TX", {3, 7, 19}},  {"SPI2 RX", {8, 12}},
    {"SPI2 CLK", {10, 14}},       {"SPI2 TX", {11, 15}},
};

SupplyPin FindSupplyPin(int pin)
{
    // Ground comes at every fifth header pin: 3, 8, 13 and so on up to 38.
    if (pin % 5 == 3)
        return kGround;
    const auto found = std::ranges::find(kSupplyPins, pin, &SupplyPin::pin);
    // A pin that is not in the table gives an entry with empty texts, which is how
    // PhysicalPinLabel reports a GPIO.
    return found == std::end(kSupplyPins) ? SupplyPin{} : *found;
}

std::string InputModeName(const PinState& pin)
{
    // Indexed by the value of PinInterrupt, so the names must keep that enumeration's order, and a
    // new value there needs a name here.
    constexpr const char* kNames[] = {"DIN", "INTH", "INTL", "INTB"};
    return kNames[int(pin.interrupt)];
}

// "PWM 3A".
std::string PwmOutputName(int gp)
{
    return "PWM " + std::to_string(GetPwmSlice(gp)) + (gp % 2 == 0 ? "A" : "B");
}

std::string PwmFrequencyText(int gp)
{
    // The frequency belongs to the slice, so both pins of a slice show the same one.
    return WithDecimals(g_PwmSliceFrequency[GetPwmSlice(gp)], 0);
}

std::string SignalText(int gp)
{
    return WithDecimals(GetPinInputFrequency(gp), 1) + " Hz";
}

std::string DescribeOutput(int gp, const PinState& pin)
{
    // A pulse_end_ms of 0 means that no PULSE is running.
    return std::string("SETPIN DOUT (digital output)\nLevel: ") + (pin.level ? "HIGH (3.3 V)" : "LOW (0 V)") +
           (pin.pulse_end_ms != 0 ? "\nA PULSE is running" : "") +
           (gp == g_BigLedPin ? "\nDrives the big red LED" : "");
}

std::string DescribeInput(const PinState& pin)
{
    const std::string mode = pin.interrupt == PinInterrupt::None
                                 ? " (digital input)"
                                 : " (input with an interrupt)\nInterrupt calls: " + pin.interrupt_routine;
    return "SETPIN " + InputModeName(pin) + mode +
           "\nLevel: " + (pin.level ? "HIGH (PIN() reads 1)" : "LOW (PIN() reads 0)") + "\nClick to change it";
}

std::string DescribeAnalog(int gp, const PinState& pin)
{
    std::string text =
        "SETPIN AIN (analogue input)\nVoltage: " + WithDecimals(pin.volts, 2) + " V  (PIN() reads this)\n";
    // The sampling line needs both a running ADC and a pin that has an ADC channel.
    if (g_AdcSampleRate > 0 && GetAdcChannel(gp) >= 0)
        text += "Sampled by ADC OPEN (" + WithDecimals(g_AdcSampleRate, 0) + " Hz)\n";
    return text + "Drag the slider to change it";
}

std::string DescribePwm(int gp, const PinState& pin)
{
    // A servo is a PWM pin with a flag set: it is described by angle, position and pulse length
    // instead of duty and frequency.
    if (!pin.is_servo)
        return PwmOutputName(gp) + "\nDuty: " + WithDecimals(pin.pwm_duty, 1) +
               "%\nFrequency: " + PwmFrequencyText(gp) + " Hz";
    return "SERVO on " + PwmOutputName(gp) + "\nAngle: " + WithDecimals(pin.ServoAngle(), 0) + "°  (position " +
           WithDecimals(pin.servo_position, 0) + ", " + WithDecimals(pin.ServoPulseMs(), 2) + " ms)";
}

std::string DescribeRole(int gp, const PinState& pin)
{
    // IR is the one role with a text of its own. The others show the role's name, or RESERVED when
    // it is empty.
    if (pin.role != "IR")
        return GetPinModeName(gp) + " pin";
    return "SETPIN IR (infrared receiver)\n" + (!g_IrReceiver.open
                                                    ? "Not listening yet (no IR dev, key, int)"
                                                    : "Listening: IR interrupt is " + g_IrReceiver.routine);
}

std::string DescribeUse(int gp)
{
    constexpr char kColourHint[] = "\nRight-click to change the LED colour";
    const PinState& pin = g_PinState[gp];
    switch (pin.mode) {
    // Leaves the switch for the text at the end, which lists what the pin could be used for.
    case PinMode::Off: break;
    case PinMode::DigitalOut: return DescribeOutput(gp, pin) + kColourHint;
    case PinMode::DigitalIn: return DescribeInput(pin) + kColourHint;
    case PinMode::AnalogIn: return DescribeAnalog(gp, pin);
    case PinMode::Pwm: return DescribePwm(gp, pin) + kColourHint;
    case PinMode::Special: return DescribeRole(gp, pin);
    case PinMode::Counting:
        return "SETPIN " + GetCounterModeName(gp) + " (counting input)\nSignal: " + SignalText(gp) + "\nPIN() reads " +
               FormatCountingValue(gp) + "\nDrag the slider to change the signal (left end: none)";
    }
    return "Not used yet (SETPIN pin, mode)\n" + DescribePinCapabilities(gp);
}

} // namespace

std::string GpName(int gp)
{
    return "GP" + std::to_string(gp);
}

std::string GetPinPlaceText(int gp)
{
    // Tested before the physical pin, so the on-board LED is called LED even on a board where its
    // GP also has a pin number.
    if (gp == g_Board.led_pin)
        return "LED";
    return GetPhysicalPin(gp) == 0 ? "-" : std::to_string(GetPhysicalPin(gp));
}

std::string GetPinModeName(int gp)
{
    const PinState& pin = g_PinState[gp];
    switch (pin.mode) {
    case PinMode::Off: break;
    // The heartbeat is an ordinary digital output in the pin state; only its pin number and the
    // flag set it apart.
    case PinMode::DigitalOut: return gp == kHeartbeatPin && g_HeartbeatOn ? "HEARTBEAT" : "DOUT";
    case PinMode::DigitalIn: return InputModeName(pin);
    case PinMode::AnalogIn: return pin.analog_raw ? "ARAW" : "AIN";
    case PinMode::Pwm: return "PWM";
    case PinMode::Special: return pin.role.empty() ? "RESERVED" : pin.role;
    case PinMode::Counting: return GetCounterModeName(gp);
    }
    return "OFF";
}

std::string GetCounterModeName(int gp)
{
    constexpr const char* kNames[] = {"FIN", "PIN", "CIN"};
    // Indexed by the value of CounterKind, so the order must match. The result means something
    // only while the pin's mode is Counting.
    return kNames[int(g_PinState[gp].counter)];
}

std::string GetPinUseText(int gp)
{
    const PinState& pin = g_PinState[gp];
    // Coarser than GetPinModeName in places: ARAW shows as AIN and HEARTBEAT as DOUT. It is finer
    // for PWM, where a servo gets its own word.
    switch (pin.mode) {
    case PinMode::DigitalOut: return "DOUT";
    case PinMode::AnalogIn: return "AIN";
    case PinMode::Pwm: return pin.is_servo ? "SERVO" : "PWM";
    default: return GetPinModeName(gp);
    }
}

std::string GetPinValueText(int gp)
{
    const PinState& pin = g_PinState[gp];
    switch (pin.mode) {
    case PinMode::AnalogIn: return WithDecimals(pin.volts, 2) + "V";
    case PinMode::Counting: return FormatCountingValue(gp);
    case PinMode::Pwm:
        if (!pin.is_servo)
            return WithDecimals(pin.pwm_duty, 1) + "% @ " + PwmFrequencyText(gp) + "Hz";
        return WithDecimals(pin.servo_position, 0) + "  (" + WithDecimals(pin.ServoAngle(), 0) + "°, " +
               WithDecimals(pin.ServoPulseMs(), 2) + " ms)";
    // A pin held by a device has no level to show, so its value is blank unless it belongs to PIO.
    // Other modes that get here, Off included, show 1 or 0.
    default: return pin.mode == PinMode::Special && !pin.IsPio() ? "" : pin.level ? "1" : "0";
    }
}

std::string FormatCountingValue(int gp)
{
    // A core does its own counting.
    if (CurrentDeviceLink().CountsItsPins())
        return "signal " + SignalText(gp);
    const double reading = ReadCountingPin(gp);
    switch (g_PinState[gp].counter) {
    case CounterKind::Frequency: return WithDecimals(reading, 1) + " Hz";
    case CounterKind::Period: return WithDecimals(reading, 3) + " ms";
    case CounterKind::Count: break;
    }
    // A count alone does not tell how fast the pulses come, so the signal's frequency is added.
    return WithDecimals(reading, 0) + " (" + SignalText(gp) + ")";
}

std::string_view PhysicalPinLabel(int pin)
{
    // The view stays valid after the temporary entry is gone, because the labels are string
    // literals.
    return FindSupplyPin(pin).label;
}

std::string BuildPinHoverText(int gp)
{
    std::string text = GpName(gp);
    // Neither part is added for a GP that is not the LED and has no physical pin, so the text then
    // starts with the bare name.
    if (gp == g_Board.led_pin)
        text += "  (the on-board LED)";
    else if (GetPhysicalPin(gp) != 0)
        text += "  (pin " + std::to_string(GetPhysicalPin(gp)) + ")";
    if (!g_PinState[gp].program_name.empty())
        text += "\nName in the program: " + g_PinState[gp].program_name;
    return text + '\n' + DescribeUse(gp);
}

std::string BuildHeaderPinHoverText(int pin)
{
    // Meant for supply and ground pins: for a GPIO the label and purpose are empty and little but
    // the number would remain.
    const SupplyPin supply = FindSupplyPin(pin);
    return std::string(supply.label) + "  (pin " + std::to_string(pin) + ")\n" + std::string(supply.purpose);
}

std::string DescribePinCapabilities(int gp)
{
    // The on-board LED's pin returns early, as the general list of inputs, buses and PWM below is
    // not offered for it.
    if (gp == g_Board.led_pin)
        return g_Board.rp2350b ? "DOUT (lights LED1), PIO0 / PIO1 / PIO2"
                               : "DOUT (lights the LED), HEARTBEAT, PIO0 / PIO1";

    constexpr const char* kI2cSignals[] = {"I2C SDA", "I2C SCL", "I2C2 SDA", "I2C2 SCL"};
    std::string text = "DIN, DOUT, INTH / INTL / INTB, " + PwmOutputName(gp);
    if (GetAdcChannel(gp) >= 0)
        text += ", AIN / ARAW (ADC " + std::to_string(GetAdcChannel(gp)) + ")";
    if (CanCount(gp))
        text += ", FIN / PIN / CIN";
    text += '\n';
    // The I2C signals repeat every four GPs: GP6 has remainder 2 and gets "I2C2 SDA".
    text += kI2cSignals[gp % 4];
    // Adds each bus signal that lists this GP. GP4's second line becomes "I2C SDA, COM2 TX, SPI
    // RX".
    for (const BusSignal& signal : kBusSignals) {
        if (std::ranges::count(signal.pins, gp) > 0)
            text += std::string(", ") + signal.name;
    }
    return text + "\nPIO0 / PIO1, IR, WS2812, ONEWIRE ...";
}

} // namespace host
