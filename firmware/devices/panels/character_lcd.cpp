// LCD: an HD44780 character display in 4-bit mode on six pins (D4 to D7, RS, EN).
// I2CLCD: the same display behind a PCF8574 expander on the system I2C bus.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "common/text/ascii.h"
#include "firmware/devices/buses/i2c_bus.h"
#include "firmware/devices/pins/external_io.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_io.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/subcommands.h"
#include "firmware/sim/core_api.h"
#include "firmware/system/time/timers.h"

namespace fw {
namespace {

constexpr int kMaxValues = 75;
constexpr std::array<uint8_t, 4> kLineStart = {0x00, 0x40, 0x14, 0x54};

enum LcdCommandByte : uint8_t { kClear = 0x01, kEntryMode = 0x06, kDisplayOn = 0x0C, kSetCgram = 0x40, kSetDdram = 0x80 };

// ---- The text forms that both kinds share ----

struct LcdLink {
    // Sends one byte as a character (data true) or a command (data false), then waits. A delay of
    // 0 selects the link's own default wait.
    void (*byte)(int value, bool data, int delay_us);
};

// LCD line, position, text: a position of C8, C16, C20 or C40 centres the text in that many columns.
void WriteLine(const LcdLink& link, const Arguments& args)
{
    if (args.items() != 5)
        SyntaxError();
    const int line = static_cast<int>(args.Int(0, 1, 4));
    int column = 1;
    int width = 0;
    // The position is first compared as raw text, since C16 could otherwise be evaluated as a
    // variable. Only when no centring word matches is it worked out as a number.
    const std::string_view position(reinterpret_cast<const char*>(args[1]));
    constexpr std::pair<std::string_view, int> kCentred[] = {{"C8", 8}, {"C16", 16}, {"C20", 20}, {"C40", 40}};
    for (const auto& [name, columns] : kCentred) {
        if (common::EqualsIgnoringCase(position, name))
            width = columns;
    }
    if (!width)
        column = static_cast<int>(args.Int(1, 1, 256));
    const std::string_view text = args.String(2);
    link.byte(kSetDdram + kLineStart[line - 1] + column - 1, false, 600);
    // Centring fills the whole width, so older text there is overwritten: "Hello" in C16 gets 5
    // spaces before it and 6 after. Text longer than the width gets no padding and is not cut.
    const int pad = width ? std::max(0, (width - static_cast<int>(text.size())) / 2) : 0;
    for (int i = 0; i < pad; ++i)
        link.byte(' ', true, 0);
    for (const char c : text)
        link.byte(static_cast<uint8_t>(c), true, 0);
    for (int i = pad + static_cast<int>(text.size()); i < width; ++i)
        link.byte(' ', true, 0);
}

// CMD b [, b ...] | DATA b [, b ...]
void WriteValues(const LcdLink& link, Text text, bool data)
{
    const Arguments args(text, 2 * kMaxValues);
    // Each value is evaluated just before it is sent, so when one is out of range the values
    // before it have already reached the display.
    for (int i = 0; i < args.size(); ++i)
        link.byte(static_cast<int>(args.Int(i, 0, 255)), data, 0);
}

// ---- Six pins ----

// D4, D5, D6, D7, RS, EN; the first is 0 while closed.
constinit std::array<uint8_t, 6> lcd_pins{};

// RS and the four data lines are set before EN rises, because the display takes them in as EN
// falls. The wait after the pulse gives it time to act.
void LCD_Nibble(int value, bool data, int delay_us)
{
    PinSetBit(lcd_pins[4], data ? PinOp::High : PinOp::Low);
    for (int bit = 0; bit < 4; ++bit)
        PinSetBit(lcd_pins[bit], value >> bit & 1 ? PinOp::High : PinOp::Low);
    PinSetBit(lcd_pins[5], PinOp::High);
    uSec(250);
    PinSetBit(lcd_pins[5], PinOp::Low);
    uSec(delay_us ? delay_us : 250);
}

void LCD_Byte(int value, bool data, int delay_us)
{
    // The display expects the high half first. It starts work only after the second half, so the
    // caller's delay belongs to that one.
    LCD_Nibble(value >> 4, data, 0);
    LCD_Nibble(value & 0x0F, data, delay_us);
}

constexpr LcdLink kPins{LCD_Byte};

void RequirePinLcd()
{
    if (!lcd_pins[0])
        error("Not open");
}

void LcdInit(Text text)
{
    const Arguments args(text, 11);
    if (args.items() != 11)
        SyntaxError();
    if (lcd_pins[0])
        StandardError(Err::AlreadyOpen);
    std::array<uint8_t, 6> pins{};
    // All six pins are checked before the first is configured, so a pin in use leaves the others
    // untouched.
    for (int i = 0; i < 6; ++i) {
        const int pin = getpinarg(args[i]);
        CheckPinIsFree(pin);
        pins[i] = static_cast<uint8_t>(pin);
    }
    for (const uint8_t pin : pins) {
        ExtCfg(pin, PinMode::DigitalOut);
        // Reserving comes after the output mode is set and keeps other commands from claiming the
        // pin.
        ExtCfg(pin, kReservedForFunction);
    }
    lcd_pins = pins;
    // The display may be in 8-bit mode or halfway through a 4-bit byte. Three nibbles of 3 bring
    // it to 8-bit mode from either state, and the 2 then switches it to 4-bit mode; whole bytes
    // make sense only after that.
    for (int i = 0; i < 3; ++i)
        LCD_Nibble(3, false, 5000);
    LCD_Nibble(2, false, 2000);
    for (const int command : {0x2C, int{kDisplayOn}, int{kEntryMode}})
        LCD_Byte(command, false, 600);
}

// Does nothing when closed, so the I/O reset can call it at any time. Clearing lcd_pins at the end
// is what marks the display closed.
void LcdCloseNow()
{
    if (!lcd_pins[0])
        return;
    for (const uint8_t pin : lcd_pins) {
        ExtCfg(pin, PinMode::Off);
        PinSetBit(pin, PinOp::Low);
    }
    lcd_pins.fill(0);
}

void LcdClose(Text text)
{
    checkend(text);
    RequirePinLcd();
    LcdCloseNow();
}

void LcdClear(Text text)
{
    checkend(text);
    RequirePinLcd();
    // Clearing takes the display much longer than other commands, hence the 3 ms.
    LCD_Byte(kClear, false, 3000);
}

void LcdCommand(Text text)
{
    RequirePinLcd();
    WriteValues(kPins, text, false);
}

void LcdData(Text text)
{
    RequirePinLcd();
    WriteValues(kPins, text, true);
}

// ---- Behind the I2C expander ----

enum : uint8_t { kExpanderEnable = 0x04, kExpanderBacklight = 0x08 };

// The expander's bus address; 0 means closed.
constinit uint8_t i2clcd_addr = 0;
// Kept because each write sets all eight expander outputs, so every byte has to carry the
// backlight bit again.
constinit uint8_t i2clcd_backlight = 0;

// A failed write is ignored, as the display gives no answer to check.
void I2CLCD_Write(uint8_t byte)
{
    GeneralSend(i2clcd_addr, 1, &byte, false);
}

void I2CLCD_Nibble(int value, bool data, int delay_us)
{
    // The upper four bits are the data lines, bit 0 is RS, bit 2 EN and bit 3 the backlight. The
    // nibble 4 of a character with the light on is 0x49, sent as 0x4D with EN high and then as
    // 0x49, whose falling EN makes the display take it.
    const auto byte = static_cast<uint8_t>(value << 4 | (data ? 1 : 0) | i2clcd_backlight);
    I2CLCD_Write(byte | kExpanderEnable);
    uSec(1);
    I2CLCD_Write(byte);
    uSec(delay_us ? delay_us : 50);
}

void I2CLCD_Byte(int value, bool data, int delay_us)
{
    I2CLCD_Nibble(value >> 4 & 0x0F, data, 50);
    I2CLCD_Nibble(value & 0x0F, data, delay_us);
}

constexpr LcdLink kExpander{I2CLCD_Byte};

void RequireI2cLcd()
{
    if (!i2clcd_addr)
        error("Not open");
}

void I2cLcdInit(Text text)
{
    const Arguments args(text, 1, 1);
    if (!HasSystemI2c())
        error("SYSTEM I2C not configured");
    if (i2clcd_addr)
        StandardError(Err::AlreadyOpen);
    const int64_t address = args.Int(0);
    // Leaves 0x20 to 0x27 and 0x38 to 0x3F, the address ranges of the PCF8574 and the PCF8574A.
    if (address < 32 || address > 63 || (address > 0x27 && address < 0x38))
        error("Invalid address");
    i2clcd_addr = static_cast<uint8_t>(address);
    i2clcd_backlight = kExpanderBacklight;
    uSec(50'000);
    I2CLCD_Write(i2clcd_backlight);
    uSec(1000);
    for (int i = 0; i < 3; ++i)
        I2CLCD_Nibble(3, false, 5000);
    I2CLCD_Nibble(2, false, 2000);
    for (const int command : {0x28, int{kDisplayOn}, int{kEntryMode}})
        I2CLCD_Byte(command, false, 600);
    I2CLCD_Byte(kClear, false, 3000);
    // Character 0 is a degree sign.
    I2CLCD_Byte(kSetCgram, false, 0);
    for (const uint8_t row : {7, 5, 7, 0, 0, 0, 0, 0})
        I2CLCD_Byte(row, true, 0);
    // Returns to display memory; without it the next text would be written into the character
    // patterns.
    I2CLCD_Byte(kSetDdram, false, 0);
}

void I2CLCD_Close()
{
    if (!i2clcd_addr)
        return;
    // Turns the backlight off, and has to come before the address is forgotten.
    I2CLCD_Write(0);
    i2clcd_addr = 0;
    i2clcd_backlight = 0;
}

void I2cLcdClose(Text text)
{
    checkend(text);
    RequireI2cLcd();
    I2CLCD_Close();
}

void I2cLcdClear(Text text)
{
    checkend(text);
    RequireI2cLcd();
    I2CLCD_Byte(kClear, false, 3000);
}

void I2cLcdBacklight(Text text)
{
    RequireI2cLcd();
    i2clcd_backlight = getint(text, 0, 1) ? kExpanderBacklight : 0;
    I2CLCD_Write(i2clcd_backlight);
}

void I2cLcdCommand(Text text)
{
    RequireI2cLcd();
    WriteValues(kExpander, text, false);
}

void I2cLcdData(Text text)
{
    RequireI2cLcd();
    WriteValues(kExpander, text, true);
}

// CURSOR ON | OFF | 1 | 0 [, BLINK | 1 | 0]
void I2cLcdCursor(Text text)
{
    RequireI2cLcd();
    const Arguments args(text, 3);
    // The word itself means on and OFF means off; anything else present must be a number, 0 or 1.
    const auto flag = [&](int n, const char* word) { return args.Is(n, word) || (!args.Is(n, "OFF") && args.Has(n) && args.Int(n, 0, 1)); };
    const bool cursor = flag(0, "ON");
    const bool blink = args.Has(1) && flag(1, "BLINK");
    // Cursor and blink are the two lowest bits of the display-on command: ON alone gives 0x0E, ON
    // with BLINK 0x0F.
    I2CLCD_Byte(kDisplayOn + cursor * 2 + blink, false, 0);
}

// CREATECHAR n, row0, ..., row7
void I2cLcdCreateChar(Text text)
{
    RequireI2cLcd();
    const Arguments args(text, 17);
    if (args.items() != 17)
        SyntaxError();
    const int character = static_cast<int>(args.Int(0, 0, 7));
    // Each character takes eight rows of pattern memory, so character 3 starts at 0x40 + 24 =
    // 0x58. The address advances by itself as the rows follow.
    I2CLCD_Byte(kSetCgram + character * 8, false, 0);
    for (int row = 1; row <= 8; ++row)
        I2CLCD_Byte(static_cast<int>(args.Int(row, 0, 31)), true, 0);
    I2CLCD_Byte(kSetDdram, false, 0);
}

// Uses the quiet closes, since the subcommand forms raise an error when the display is not open.
void CloseBoth()
{
    LcdCloseNow();
    I2CLCD_Close();
}

const IoResetStep kReset{IoResetStage::CharacterLcd, CloseBoth};

} // namespace

// LCD INIT d4, d5, d6, d7, rs, en | CLEAR | CLOSE | CMD ... | DATA ... | line, position, text
void cmd_lcd()
{
    static constexpr Subcommand kForms[] = {{"INIT", LcdInit},  {"CLEAR", LcdClear}, {"CLOSE", LcdClose},
                                            {"CMD", LcdCommand}, {"DATA", LcdData}};
    if (TrySubcommand(cmdline, kForms))
        return;
    // Anything that is not a subcommand is taken as the text form, and a closed display is
    // reported before its arguments are read.
    RequirePinLcd();
    WriteLine(kPins, Arguments(cmdline, 5));
}

// I2CLCD INIT address | CLEAR | CLOSE | BACKLIGHT ... | CMD ... | DATA ... | CURSOR ... | CREATECHAR ... | line, ...
void cmd_i2clcd()
{
    static constexpr Subcommand kForms[] = {
        {"INIT", I2cLcdInit},        {"CLEAR", I2cLcdClear},   {"CLOSE", I2cLcdClose},
        {"BACKLIGHT", I2cLcdBacklight}, {"CMD", I2cLcdCommand}, {"DATA", I2cLcdData},
        {"CURSOR", I2cLcdCursor},    {"CREATECHAR", I2cLcdCreateChar},
    };
    if (TrySubcommand(cmdline, kForms))
        return;
    RequireI2cLcd();
    WriteLine(kExpander, Arguments(cmdline, 5));
}

} // namespace fw

using namespace fw;

// Returns 1 with the GPIO numbers in the order D4 to D7, RS, EN, or 0 when the display is closed
// or one of its pins is not a GPIO. A null out6 just asks whether it is open.
int qln_lcd_pins(int* out6)
{
    if (!lcd_pins[0])
        return 0;
    for (const uint8_t pin : lcd_pins) {
        if (PinCan(pin, kNotGpio))
            return 0;
    }
    for (int i = 0; out6 && i < 6; ++i)
        out6[i] = static_cast<int>(GpioOf(lcd_pins[i]));
    return 1;
}
