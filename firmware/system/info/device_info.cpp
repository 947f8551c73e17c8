// KX.INFO about the pins, the buses, sound and the input devices.

#include "common/text/ascii.h"
#include "firmware/devices/pins/adc_capture.h"
#include "firmware/devices/pins/analogue.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pio/pio_dma.h"
#include "firmware/devices/pwm/slices.h"
#include "firmware/interpreter/error_recovery.h"
#include "firmware/interpreter/string_functions.h"
#include "firmware/devices/sensors/one_wire.h"
#include "firmware/system/edition_steps.h"
#include "firmware/usb/usb.h"
#include "firmware/devices/keyboard/i2c_keyboards.h"
#include "firmware/sim/chip/registers.h"
#include "firmware/sound/sound.h"
#include "firmware/system/info/info_tables.h"
#include "firmware/system/interrupts/interrupts.h"
#include "firmware/system/options/option_record.h"

#include <cstdio>

namespace fw {

namespace {

// --- Pins

// What is no pin is reported as "Invalid", not raised.
void PinStatus(Text text)
{
    g_pinarg_result = 0;
    if (!CatchError([text] { getpinarg(text); }))
        ClearLastError();
    char status[kPinStatusSize];
    PinStatusText(g_pinarg_result, status);
    ReturnString(status);
}

int PinOfGpioName(std::string_view name)
{
    if (!common::StartsWithIgnoringCase(name, "GP") || name.size() < 3 || !common::IsDigit(name[2]))
        SyntaxError();
    return codemap(LeadingInteger(name.substr(2)));
}

// Unlike a pin argument, this may name the GPIOs that the board keeps for itself.
void PinNumber(Text text)
{
    if (codecheck(text) == 0)
        return ReturnInteger(PinOfGpioName(TextView(text)));
    const Value value = DoExpression(text);
    if (value.IsString())
        return ReturnInteger(PinOfGpioName(StringView(value.s)));
    if (IsInvalidPin(value.AsInteger()))
        StandardError(Err::InvalidPin);
    ReturnInteger(value.AsInteger());
}

void PwmSliceOfPin(Text text)
{
    const PinDefRow& pin = PinRow(getpinarg(text));
    if (pin.pwm == kNoPin)
        error("Pin has no PWM capability");
    ReturnInteger(pin.PwmSlice());
}

const PwmSlice& GetSlice(Text text)
{
    return pwm_hw().slice[getint(text, 0, PwmSliceCount() - 1)];
}

void PwmDuty(Text text)
{
    const Arguments args(text, 2);
    if (args.size() != 2)
        SyntaxError();
    const PwmSlice& slice = GetSlice(args[0]);
    ReturnInteger(uint16_t(slice.cc >> 16 * args.Int(1, 0, 1)));
}

void SystemI2c(Text /*text*/)
{
    if (!Option.SYSTEM_I2C_SDA)
        return ReturnString("Not set");
    ReturnString(PinCan(Option.SYSTEM_I2C_SDA, kCanI2c0Sda) ? "I2C" : "I2C2");
}

// --- The Slatewise's keyboard controller

void RequireSlatewise()
{
    if (!IsSlatewise())
        SyntaxError();
}

void BatteryLevel(Text /*text*/)
{
    RequireSlatewise();
    ReturnInteger(read_battery() >> 8 & 0x7F);
}

void Charging(Text /*text*/)
{
    RequireSlatewise();
    ReturnInteger(read_battery() >> 15 & 1);
}

void BiosVersion(Text /*text*/)
{
    RequireSlatewise();
    static constinit int version = 0;
    if (version == 0)
        version = std::max(read_biosversion(), 0);
    char text[8];
    std::snprintf(text, sizeof text, "%d.%d", version >> 12 & 15, version >> 8 & 15);
    ReturnString(text);
}

// --- Sound

void BbcBufferSpace(Text channel)
{
    constexpr int kAllChannels = -1;
    ReturnInteger(BBCSoundFree(*channel ? getint(channel, 0, 3) : kAllChannels));
}

// KX.INFO(KEYBOARD): whether the on-screen keyboard is shown for a program.
void ScreenKeyboardInfo(Text /*text*/)
{
    if constexpr (kEdition.has_on_screen_keyboard)
        ReturnString(OSK_IsProgramActive() ? "On" : "Off");
}

constexpr Subcommand kRows[] = {
    {"ADC DMA", [](Text) { ReturnInteger(AdcCaptureRunning()); }},
    {"ADC", [](Text) { ReturnInteger(AdcBufferInUse()); }},
    {"BATTERY", BatteryLevel},
    {"BBC BUFFER", BbcBufferSpace},
    {"BIOS", BiosVersion},
    {"CHARGING", Charging},
    {"ONEWIRE", [](Text) { ReturnInteger(kxOWvalue); }},
    {"PIN", PinStatus},
    {"PINNO", PinNumber},
    {"PIO RX DMA", [](Text) { ReturnInteger(PioRxDmaBusy()); }},
    {"PIO TX DMA", [](Text) { ReturnInteger(PioTxDmaBusy()); }},
    {"PS2", [](Text) { ReturnInteger(PS2code); }},
    {"PWM COUNT", [](Text slice) { ReturnInteger(GetSlice(slice).top); }},
    {"PWM DUTY", PwmDuty},
    {"PWM SLICE", PwmSliceOfPin},
    {"SOUND", [](Text) { ReturnString(PlayerStateName()); }},
    {"SYSTEM I2C", SystemI2c},
    {"TRACK", [](Text) { ReturnString(PlayingTrackName()); }},
    {"KEYBOARD", OnlyIf(kEdition.has_on_screen_keyboard, ScreenKeyboardInfo)},
    {"USB VID", OnlyIf(kEdition.has_usb_host, UsbVidInfo)},
    {"USB PID", OnlyIf(kEdition.has_usb_host, UsbPidInfo)},
    {"USB", OnlyIf(kEdition.has_usb_host, UsbDeviceInfo)},
};

} // namespace

constinit const InfoTable kDeviceInfo = kRows;

} // namespace fw
