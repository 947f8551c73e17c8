// PIN and PORT, as statements and as functions.
#include "firmware/devices/pins/analogue.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_io.h"
#include "firmware/devices/pins/pin_modes.h"
#include "firmware/interpreter/basic.h"
#include "firmware/sim/chip/registers.h"
#include "firmware/sim/chip/sio.h"

namespace fw {
namespace {

void RequireAdcFree()
{
    if (AdcCaptureRunning())
        error("ADC in use");
}

// The button pulls the flash's chip select low.
bool BootselPressed()
{
    return !(qspi_chip_select().status & kGpioStatusInputHigh);
}

// The end of "start, count [, start, count]...".
Text SkipRuns(Text text)
{
    int arguments = 1;
    for (text = skipexpression(text); *text == ','; text = skipexpression(text + 1))
        ++arguments;
    if (arguments % 2 != 0)
        SyntaxError();
    return text;
}

// Calls `visit` with each pin of such a list. A run that starts at GPn counts GPIOs; any other counts pins.
void ForEachPortPin(Text text, auto visit)
{
    for (const Text end = SkipRuns(text); text < end;) {
        text = SkipSpaces(text);
        const bool by_gpio = codecheck(text) == 0;
        const int64_t start = getinteger(by_gpio ? text + 2 : text);
        text = skipexpression(text) + 1;
        const int64_t count = getinteger(text);
        text = skipexpression(text) + 1;

        if (count < 0 || start < (by_gpio ? 0 : 1))
            SyntaxError();
        for (int64_t i = 0; i < count; ++i)
            visit(by_gpio ? codemap(start + i) : PinRow(start + i).pin);
    }
}

} // namespace

// PIN(pin) = value
void cmd_pin()
{
    const int pin = getpinarg(cmdline);
    const int64_t value = getinteger(GetAssignedValue(cmdline));
    ExtSet(pin, PinIs(pin, PinMode::Counter) ? static_cast<int>(value) : value != 0);
}

// PIN(pin | TEMP | BOOTSEL)
void fun_pin()
{
    if (checkstring(ep, "TEMP")) {
        RequireAdcFree();
        return ReturnFloat(ReadChipTemperature());
    }
    if (checkstring(ep, "BOOTSEL"))
        return ReturnInteger(BootselPressed());

    const int pin = getpinarg(ep);
    // The ADC statement reserves its pins on top of their analogue mode.
    if (IsAnalogue(static_cast<PinMode>(PinEntry(pin) & ~static_cast<int>(kReservedForFunction))))
        RequireAdcFree();
    if (ReadsAsInteger(pin))
        ReturnInteger(ExtInp(pin));
    else if (ReadsAsFloat(pin))
        ReturnFloat(PinVal(pin));
    else
        error("Pin %/| is not an input", pin, pin);
}

// PORT(start, count [, start, count]...) = value
void cmd_port()
{
    if (*SkipRuns(cmdline) != ')')
        SyntaxError();
    const Text runs = cmdline;
    int64_t value = getinteger(GetAssignedValue(runs));

    uint64_t mask = 0;
    uint64_t levels = 0;
    ForEachPortPin(runs, [&](int pin) {
        if (!PinIs(pin, PinMode::DigitalOut))
            error("Invalid output pin");
        mask |= GpioBit(GpioOf(pin));
        levels |= value & 1 ? GpioBit(GpioOf(pin)) : 0;
        value >>= 1;
    });
    SioWriteAll(SioOp::OutToggle, (GpioOutputs() & mask) ^ levels);
}

// PORT(start, count [, start, count]...)
void fun_port()
{
    const uint64_t low_inputs = qln_sio_in();
    const uint64_t inputs = low_inputs | uint64_t{qln_sio_hi_in()} << 32;
    const uint64_t outputs = GpioOutputs();

    uint64_t result = 0;
    uint64_t bit = 1;
    ForEachPortPin(ep, [&](int pin) {
        const bool is_output = PinIs(pin, PinMode::DigitalOut);
        if (!is_output && !IsDigitalInput(UsableMode(pin)))
            error("Invalid input pin");
        if ((is_output ? outputs : inputs) & GpioBit(GpioOf(pin)))
            result |= bit;
        bit <<= 1;
    });
    ReturnInteger(static_cast<int64_t>(result));
}

} // namespace fw
