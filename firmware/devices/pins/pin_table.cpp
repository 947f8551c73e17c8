/*
 * Builds, at compile time, a row of number, name and capability bits for each physical pin, and
 * answers questions about pins from that table. Text such as GP7 passes through codecheck, which
 * judges its form, and codemap, which turns the GP number into a physical pin; getpinarg joins
 * them with the evaluation of an expression and refuses what is no usable GPIO. The bus functions
 * compare capability bits, and HighestPin cuts the table to the edition and package.
 */
#include "firmware/devices/pins/pin_table.h"
#include "firmware/editions/edition.h"

#include <algorithm>
#include <string_view>

#include "common/text/ascii.h"
#include "firmware/interpreter/basic.h"
#include "firmware/system/boot/chip.h"

namespace fw {
namespace {

// The radio of the RP2040 network edition has the four GPIOs that are not on the header.
constexpr bool kHeaderPinsOnly = kEdition.has_network && !kEdition.is_rp2350;
constexpr int kHighestPinOfSmallPackage = 44;

// The chip deals its serial signals out in rotation over the GPIOs.
constexpr uint64_t SerialCapabilities(int gpio)
{
    constexpr uint64_t kUart[2][4] = {{kCanUart0Tx, kCanUart0Rx}, {kCanUart1Tx, kCanUart1Rx}};
    constexpr uint64_t kI2c[4] = {kCanI2c0Sda, kCanI2c0Scl, kCanI2c1Sda, kCanI2c1Scl};
    constexpr uint64_t kSpi[2][4] = {{kCanSpi0Rx, 0, kCanSpi0Sck, kCanSpi0Tx},
                                     {kCanSpi1Rx, 0, kCanSpi1Sck, kCanSpi1Tx}};
    const int role = gpio % 4;
    // The UART block changes at GP4, 12, 20 and so on, the SPI block at GP8, 16, 24. GP12 gives
    // (12 + 4) / 8 = 2, so UART0 TX, and 12 / 8 = 1, so SPI1 RX.
    return kUart[(gpio + 4) / 8 % 2][role] | kI2c[role] | kSpi[gpio / 8 % 2][role];
}

constexpr PinDefRow GpioRow(int pin, int gpio)
{
    const int slice = common::PwmSliceOfGpio(gpio);
    const int channel_b = gpio % 2;
    // The table describes both packages at once.
    const int adc = std::max(common::AdcChannelOfGpio(gpio, false), common::AdcChannelOfGpio(gpio, true));

    PinDefRow row{.pin = pin,
                  .gpio = gpio,
                  .name = "GP",
                  .capabilities = kCanDigitalIn | kCanDigitalOut | SerialCapabilities(gpio) |
                                  kCanPwm0A << (2 * slice + channel_b) | (adc >= 0 ? kCanAnalogueIn : uint64_t{0}),
                  .adc_channel = static_cast<uint8_t>(adc >= 0 ? adc : kNoPin),
                  .pwm = static_cast<uint8_t>(slice | (channel_b ? PinDefRow::kChannelB : 0))};
    char* digit = row.name + 2;
    if (gpio >= 10)
        *digit++ = static_cast<char>('0' + gpio / 10);
    *digit = static_cast<char>('0' + gpio % 10);
    return row;
}

constexpr std::string_view PowerPinName(int pin)
{
    switch (pin) {
    case 0: return "NULL";
    case 30: return "RUN";
    case 33: return "AGND";
    case 35: return "VREF";
    case 36: return "3V3";
    case 37: return "3V3E";
    case 39: return "VSYS";
    case 40: return "VBUS";
    default: return "GND";
    }
}

constexpr PinDefRow PowerRow(int pin)
{
    PinDefRow row{
        .pin = pin, .gpio = kNoPin, .name = "", .capabilities = kNotGpio, .adc_channel = kNoPin, .pwm = kNoPin};
    std::ranges::copy(PowerPinName(pin), row.name);
    return row;
}

constexpr std::array<PinDefRow, kMaxPin + 1> BuildPinTable()
{
    std::array<PinDefRow, kMaxPin + 1> table{};
    for (int pin = 0; pin <= kMaxPin; ++pin)
        table[pin] = common::GpioOfPin(pin) < 0 ? PowerRow(pin) : GpioRow(pin, common::GpioOfPin(pin));
    return table;
}

int PinOfName(std::string_view name)
{
    constexpr size_t kLongestName = 32;
    // codecheck may read five characters, so the copy is padded with zeros; a name longer than 32
    // is left out and fails as an empty one.
    uint8_t text[kLongestName + 1] = {};
    if (name.size() <= kLongestName)
        std::ranges::copy(name, text);
    if (name.size() < 3 || codecheck(text) != 0)
        error("Invalid pin string");
    const int first_digit = text[2] - '0';
    return codemap(common::IsDigit(text[3]) ? 10 * first_digit + text[3] - '0' : first_digit);
}

int64_t EvaluatePin(Text text)
{
    // GPn is tried before the expression and stands for a GP number, while a plain number is a
    // physical pin: GP7 goes through codemap, 7 does not.
    if (codecheck(text) == 0)
        return codemap(getinteger(text + 2));
    const Value value = evaluate(text);
    if (value.IsString())
        return PinOfName(StringView(value.s));
    if (!value.IsNumber())
        error("Syntax");
    return value.AsInteger();
}

// The first of the two blocks for which `fits` holds.
int FindBlock(auto fits)
{
    return fits(0) ? 0 : fits(1) ? 1 : -1;
}

} // namespace

constexpr std::array<PinDefRow, kMaxPin + 1> PinDef = BuildPinTable();
// Pin 1 has bits 2, 3, 6, 8, 12 and 18: digital in and out, UART0 TX, I2C0 SDA, SPI0 RX and PWM0A.
// A slip in the rotation or in the bit order stops the build.
static_assert(PinDef[1].capabilities == 0x4114C && PinDef[15].capabilities == 0x2001080C);
static_assert(PinDef[44].capabilities == 0x8000028E && PinDef[55].capabilities == 0x40000811E);

int g_pinarg_result = 0;

int HighestPin()
{
    return kHeaderPinsOnly ? common::kHeaderPins : rp2350a ? kHighestPinOfSmallPackage : kMaxPin;
}

bool IsInvalidPin(int64_t pin)
{
    // A negative pin passes the first test, but PinRow gives it row 0, which is no GPIO.
    return pin > HighestPin() || (PinRow(pin).capabilities & kNotGpio);
}

int codecheck(Text text)
{
    // GP7 and GP12 give 0, GPX 1, GP7X 2 and GP123 3; each character is read only after the one
    // before it proved not to be the end.
    if (common::ToUpper(text[0]) != 'G' || common::ToUpper(text[1]) != 'P')
        return 4;
    if (!common::IsDigit(text[2]))
        return 1;
    if (!IsNameChar(text[3]))
        return 0;
    if (!common::IsDigit(text[3]))
        return 2;
    return IsNameChar(text[4]) ? 3 : 0;
}

int codemap(int64_t gpio)
{
    if (gpio < 0 || gpio > HighestGpio() || IsInvalidPin(PINMAP[gpio]))
        error("Invalid GPIO");
    return PINMAP[gpio];
}

int getpinarg(Text text)
{
    // Cleared first, so that an argument that fails to evaluate does not leave the number of the
    // last pin.
    g_pinarg_result = 0;
    const int64_t pin = EvaluatePin(SkipSpaces(text));
    // Clamped, not cut to 32 bits: 4294967297 would otherwise be kept as pin 1. The check below
    // uses the full value.
    g_pinarg_result = static_cast<int>(std::clamp<int64_t>(pin, INT32_MIN, INT32_MAX));
    if (IsInvalidPin(pin))
        StandardError(Err::InvalidPin);
    return g_pinarg_result;
}

int SpiBlockOf(int clock_pin, int tx_pin)
{
    return FindBlock([&](int block) {
        return PinCan(clock_pin, block ? kCanSpi1Sck : kCanSpi0Sck) && PinCan(tx_pin, block ? kCanSpi1Tx : kCanSpi0Tx);
    });
}

int SpiBlockOf(int clock_pin, int tx_pin, int rx_pin)
{
    // With no block found, -1 picks the SPI1 bit, but the result is -1 whichever way that test
    // goes.
    const int block = SpiBlockOf(clock_pin, tx_pin);
    return PinCan(rx_pin, block ? kCanSpi1Rx : kCanSpi0Rx) ? block : -1;
}

int I2cBlockOf(int sda_pin, int scl_pin)
{
    return FindBlock([&](int block) {
        return PinCan(sda_pin, block ? kCanI2c1Sda : kCanI2c0Sda) && PinCan(scl_pin, block ? kCanI2c1Scl : kCanI2c0Scl);
    });
}

int UartBlockOf(int tx_pin, int rx_pin)
{
    return FindBlock([&](int block) {
        return PinCan(tx_pin, block ? kCanUart1Tx : kCanUart0Tx) && PinCan(rx_pin, block ? kCanUart1Rx : kCanUart0Rx);
    });
}

const char* PinLabel(int64_t pin)
{
    return PinRow(pin).name;
}

} // namespace fw
