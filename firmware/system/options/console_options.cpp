// The stored options of the console: its size and PIN, the function keys, the serial console, keyboard and mouse; and
// of the GPS, which competes with the serial console for a UART.

#include "firmware/devices/pins/pin_table.h"
#include "firmware/devices/keyboard/i2c_keyboards.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/system/console/console.h"
#include "firmware/system/console/console_screen.h"
#include "firmware/system/console/serial_console.h"
#include "firmware/system/options/option_forms.h"
#include "firmware/system/options/option_names.h"
#include "firmware/system/options/option_pins.h"
#include "firmware/system/options/option_store.h"

namespace fw {

namespace {

// OPTION F1 | F5 ... F9 text$
template <char (OptionRecord::*kField)[64]>
void FunctionKey(Text text)
{
    // The field is a template argument, so one body serves all six keys and each row of kForms
    // picks its own.
    GetOptionText(text, Option.*kField);
    SaveOptions();
}

// OPTION PIN number
void ConsolePin(Text text)
{
    // At most eight digits.
    StoreOption(Option.PIN, getint(text, 0, 99'999'999));
}

// OPTION DISPLAY [lines [, columns]]
void ConsoleSize(Text text)
{
    const Arguments args(text, 2);
    if (args.size() > 0) {
        // While the console is on the LCD, its size is not the user's to set.
        if (Option.DISPLAY_CONSOLE)
            error("Cannot change LCD console");
        // Kept in a local until the columns have passed their check. OPTION DISPLAY 50, 300 fails
        // on the next line and leaves both Height and Width as they were.
        const int lines = args.Int(0, 5, 100, Option.Height);
        Option.Width = args.Int(1, 37, 240, Option.Width);
        Option.Height = lines;
        SaveOptions();
    }
    // Reached without arguments too, which then sends the stored size to the terminal again.
    ResizeTerminal();
}

// --- The UARTs

// The lower limit is what the UART's divider can reach. A rate out of range is out of bounds whichever end it misses.
int GetBaudRate(Text text)
{
    const int64_t baud = getinteger(text);
    // The divisor is 16 * 65535, the widest the UART can divide its clock. At 252000 kHz the
    // quotient is 240, so 240 baud passes and 239 does not; at slow clocks the fixed floor of 100
    // takes over.
    if (baud < 100 || baud < Option.CPU_Speed * int64_t{1000} / 1048560 || baud > 921600)
        StandardError(Err::NumberOutOfBounds);
    return static_cast<int>(baud);
}

// The block number in uart counts from 0.
struct UartPins {
    int tx;
    int rx;
    int uart;
};

// The two pins of one UART, in either order.
UartPins GetUartPins(const Arguments& args)
{
    const auto [first, second] = GetFreePins<2>(args);
    // Tried as written first and then swapped, so a user who names rx before tx gets the same
    // result.
    if (const int uart = UartBlockOf(first, second); uart >= 0)
        return {first, second, uart};
    if (const int uart = UartBlockOf(second, first); uart >= 0)
        return {second, first, uart};
    // Does not return, so the function needs no value for pins that share no UART.
    StandardError(Err::InvalidConfiguration);
}

// OPTION BAUDRATE rate
void BaudRate(Text text)
{
    StoreOption(Option.Baudrate, GetBaudRate(text));
    // The new rate is only stored; the running console keeps its own until a restart.
    KXPrintString(Option.SerialConsole ? "Restart to activate\r\n" : "Value saved but Serial Console not enabled\r\n");
}

// OPTION SERIAL CONSOLE tx, rx [, B | BOTH] | DISABLE
void SerialConsole(Text text)
{
    if (checkstring(text, "DISABLE")) {
        Option.SerialConsole = Option.SerialTX = Option.SerialRX = 0;
        SaveOptionsAndRestart();
    }
    const Arguments args(text, 3);
    const UartPins pins = GetUartPins(args);
    // The GPS options hold pins and no UART number, so the number is worked out again from them.
    // Gps makes the opposite check.
    if (UartBlockOf(Option.GPSTX, Option.GPSRX) == pins.uart)
        error("UART% in use for GPS", pins.uart);
    const bool with_usb = args.Is(2, "B") || args.Is(2, "BOTH");
    // Stored as the UART number plus one, so that 0 can mean no serial console: UART1 gives 2.
    // BOTH adds its flag to that number.
    Option.SerialConsole = (pins.uart + 1) | (with_usb ? kSerialConsoleWithUsb : 0);
    Option.SerialTX = pins.tx;
    Option.SerialRX = pins.rx;
    SaveOptionsAndRestart();
}

// OPTION GPS tx, rx [, baud] | DISABLE
void Gps(Text text)
{
    if (checkstring(text, "DISABLE")) {
        Option.GPSTX = Option.GPSRX = 0;
        SaveOptionsAndRestart();
    }
    const Arguments args(text, 3);
    // An optional rate gets the same limits as the console's.
    const int baud = args.Has(2) ? GetBaudRate(args[2]) : kDefaultGpsBaudRate;
    const UartPins pins = GetUartPins(args);
    if (ConsoleUart() == pins.uart)
        error("UART% in use for Console", pins.uart);
    Option.GPSTX = pins.tx;
    Option.GPSRX = pins.rx;
    Option.GPSBaud = baud;
    SaveOptionsAndRestart();
}

// --- Keyboard and mouse

void SetPs2Pins(Text text, const char* device, uint8_t& clock, uint8_t& data)
{
    // A non-zero clock pin means that the device is already set up.
    if (clock)
        error("$ must be disabled to change pins", device);
    const auto pins = GetFreePins<2>(text);
    clock = pins[0];
    data = pins[1];
}

// OPTION KEYBOARD PINS clock, data
void KeyboardPins(Text text)
{
    SetPs2Pins(text, "Keyboard", Option.KEYBOARD_CLOCK, Option.KEYBOARD_DATA);
    SaveOptionsAndRestart();
}

// OPTION MOUSE clock, data | DISABLE
void Mouse(Text text)
{
    if (checkstring(text, "DISABLE"))
        Option.MOUSE_CLOCK = Option.MOUSE_DATA = 0;
    else
        SetPs2Pins(text, "Mouse", Option.MOUSE_CLOCK, Option.MOUSE_DATA);
    SaveOptionsAndRestart();
}

void SetUpPs2Keyboard(OptionRecord& record, const Arguments& args)
{
    // Tests the stored configuration, not the new one: a PS/2 keyboard already running holds these
    // pins itself, and changing its layout must not fail because of that.
    if (!IsPs2Keyboard(Option.KeyboardConfig)) {
        RequireFreePin(record.KEYBOARD_CLOCK);
        RequireFreePin(record.KEYBOARD_DATA);
    }
    // Omitted settings fall back to caps lock off, num lock on and the default repeat.
    record.capslock = args.Int(1, 0, 1, 0);
    record.numlock = args.Int(2, 0, 1, 1);
    const int delay_code = args.Int(3, 0, 3, kDefaultKeyRepeat >> kKeyDelayShift);
    // One field holds both settings, the delay code above the rate bits. The default is split with
    // the same shift and mask, so leaving out both arguments gives kDefaultKeyRepeat again.
    record.repeat = delay_code << kKeyDelayShift | args.Int(4, 0, kKeyRateMask, kDefaultKeyRepeat & kKeyRateMask);
}

// OPTION KEYBOARD layout [, caps [, num [, delay [, rate]]]] | I2C | SLATEWISE | DISABLE
void Keyboard(Text text)
{
    if (checkstring(text, "DISABLE")) {
        Option.KeyboardConfig = Option.numlock = Option.capslock = Option.KEYBOARD_CLOCK = Option.KEYBOARD_DATA = 0;
        SaveOptionsAndRestart();
    }
    const Arguments args(text, 5);
    // All changes go to a copy, so an error in any argument leaves the live options untouched.
    OptionRecord record = Option;
    // Pins chosen earlier with KEYBOARD PINS are kept; the defaults fill in only when there are
    // none.
    if (!record.KEYBOARD_CLOCK) {
        record.KEYBOARD_CLOCK = kDefaultKeyboardClockPin;
        record.KEYBOARD_DATA = kDefaultKeyboardDataPin;
    }
    record.KeyboardConfig = GetKeyword(args[0], kKeyboardNames);
    // Defaults for keyboards that are not PS/2; SetUpPs2Keyboard overwrites them for the others.
    record.numlock = 1;
    record.capslock = 0;
    if (IsPs2Keyboard(record.KeyboardConfig))
        SetUpPs2Keyboard(record, args);
    else if (!record.SYSTEM_I2C_SCL)
        error("Option System I2C not set");
    // Every check has passed, so the whole record is replaced at once.
    Option = record;
    SaveOptionsAndRestart();
}

// OPTION BACKLIGHT KBD | LCD level
template <uint8_t OptionRecord::*kField, auto kSetBacklight>
void SlatewiseBacklight(Text text)
{
    if (!IsSlatewise())
        InvalidOption();
    const int level = Arguments(text, 1).Int(0, 0, 255);
    // Takes effect at once and is then stored, so no restart is needed.
    kSetBacklight(level);
    StoreOption(Option.*kField, level);
}

// The PS/2 forms are left out of editions with a USB host.
constexpr bool kHasPs2 = !kEdition.has_usb_host;

// Every form here that restarts the firmware is limited to the prompt. KEYBOARD PINS stands before
// KEYBOARD, which in a search from the top would take PINS for a layout.
constexpr OptionForm kForms[] = {
    {"F1", FunctionKey<&OptionRecord::F1key>},
    {"F5", FunctionKey<&OptionRecord::F5key>},
    {"F6", FunctionKey<&OptionRecord::F6key>},
    {"F7", FunctionKey<&OptionRecord::F7key>},
    {"F8", FunctionKey<&OptionRecord::F8key>},
    {"F9", FunctionKey<&OptionRecord::F9key>},
    {"PIN", ConsolePin},
    {"DISPLAY", ConsoleSize},
    {"BAUDRATE", BaudRate, Allowed::AtPrompt},
    {"SERIAL CONSOLE", SerialConsole, Allowed::AtPrompt},
    {"GPS", Gps, Allowed::AtPrompt},
    {"PS2 PINS", OnlyIf(kHasPs2, KeyboardPins), Allowed::AtPrompt},
    {"KEYBOARD PINS", OnlyIf(kHasPs2, KeyboardPins), Allowed::AtPrompt},
    {"KEYBOARD", OnlyIf(kHasPs2, Keyboard), Allowed::AtPrompt},
    {"MOUSE", OnlyIf(kHasPs2, Mouse), Allowed::AtPrompt},
    {"BACKLIGHT KBD", SlatewiseBacklight<&OptionRecord::BACKLIGHT_KBD, set_kbd_backlight>},
    {"BACKLIGHT LCD", SlatewiseBacklight<&OptionRecord::BACKLIGHT_LCD, set_lcd_backlight>},
};

} // namespace

// Built at compile time, so it does not depend on the order in which files are initialised.
constinit const OptionForms kConsoleOptions = kForms;

} // namespace fw
