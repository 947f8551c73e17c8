/*
 * Settles which four GPIOs the WiFi radio uses and keeps its failure state for the start-up
 * messages. ReserveCYW43Pins() either adopts the option's pins into cyw43_gp or records why not,
 * and then InitCYW43PIO() aims the shared PIO block at a window of GPIOs that covers the radio's
 * bus and I2S. It has to come second, because it reads the final cyw43_gp.
 */
#include "firmware/devices/startup/radio_pins.h"

#include <algorithm>
#include <bit>
#include <cstdio>

#include "firmware/devices/pins/pin_config.h"
#include "firmware/network/network.h"
#include "firmware/sim/chip/registers.h"
#include "firmware/sim/chip/sio.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"

namespace fw {

constinit RadioGpios cyw43_gp = {23, 24, 25, 29};
const char* cyw43_pins_refused = nullptr;

namespace {

enum RadioLine { kPowerOn, kData, kChipSelect, kClock };

// One PIO block clocks the radio's bus and the I2S output. It sees 32 GPIOs, from GP0 or from GP16.
constexpr int kRadioPio = 2;
constexpr uint32_t kHighWindowBase = 16;
constexpr uint64_t kOnlyInLowWindow = 0xFFFF;
constexpr uint64_t kOnlyInHighWindow = uint64_t{0xFFFF} << 32;

bool cyw43_failed = false;

uint64_t BusGpios(const RadioGpios& gpios)
{
    return GpioBit(gpios[kData]) | GpioBit(gpios[kClock]);
}

uint64_t I2sGpios()
{
    if (!Option.audio_i2s_bclk)
        return 0;
    const unsigned bit_clock = GpioOf(Option.audio_i2s_bclk);
    // The word clock has no option of its own and sits on the GPIO after the bit clock.
    return GpioBit(bit_clock) | GpioBit(bit_clock + 1) | GpioBit(GpioOf(Option.audio_i2s_data));
}

bool FitOneWindow(uint64_t gpios)
{
    // GP16 to GP31 lie in both windows and fit with anything: GP10 with GP20 passes, GP10 with
    // GP40 does not.
    return !(gpios & kOnlyInLowWindow) || !(gpios & kOnlyInHighWindow);
}

// The reason why they cannot be taken, or null.
const char* TakeOptionPins()
{
    const std::array pins = {Option.CYW43_ON, Option.CYW43_D, Option.CYW43_CS, Option.CYW43_CLK};
    if (std::ranges::any_of(pins, [](int pin) { return IsInvalidPin(pin) || !PinIs(pin, PinMode::Off); }))
        return "a pin is invalid or in use by another option";

    RadioGpios gpios;
    std::ranges::transform(pins, gpios.begin(), GpioOf);
    const char* refusal = CheckCYW43Pins(gpios);
    // Adopted whole and only after the checks, so a refusal leaves the usual pins in place.
    if (!refusal)
        cyw43_gp = gpios;
    return refusal;
}

} // namespace

const char* CheckCYW43Pins(const RadioGpios& gpios)
{
    // Each GPIO sets one bit, so four distinct ones count 4 and a repeated one brings the count to
    // 3 or less.
    if (std::popcount(BusGpios(gpios) | GpioBit(gpios[kPowerOn]) | GpioBit(gpios[kChipSelect])) != std::ssize(gpios))
        return "The same pin is given twice";
    if (!FitOneWindow(BusGpios(gpios)))
        return "WL_D and WL_CLK must both be in GP0-31 or both in GP16-47";
    if (!FitOneWindow(BusGpios(gpios) | I2sGpios()))
        return "I2S, WL_D and WL_CLK pins must all be in GP0-31 or GP16-47";
    return nullptr;
}

void ReserveCYW43Pins()
{
    if (Option.CYW43_ON && !cyw43_pins_refused)
        cyw43_pins_refused = TakeOptionPins();
    for (const int gpio : cyw43_gp) {
        // A pin that something else already holds is left to it.
        if (PinIs(PINMAP[gpio], PinMode::Off))
            ReserveAtBoot(PINMAP[gpio]);
    }
}

void InitCYW43PIO()
{
    // The usual bus pins, GP24 and GP29, fit either window, so with them only the I2S pins can
    // call for the high one.
    if constexpr (kHasRadioPins)
        pio_hw(kRadioPio).gpiobase = (BusGpios(cyw43_gp) | I2sGpios()) & kOnlyInHighWindow ? kHighWindowBase : 0;
}

bool CYW43Responds()
{
    if (RadioAnswers())
        return true;
    CYW43Failed();
    return false;
}

void CYW43Failed()
{
    StopRadioDriver();
    // The driver is stopped first; only then do the pins go back to plain inputs.
    for (const int gpio : cyw43_gp)
        gpio_init(gpio);
    cyw43_failed = true;
}

void CYW43PinsReport()
{
    if (!cyw43_pins_refused)
        return;
    const std::array pins = {Option.CYW43_ON, Option.CYW43_D, Option.CYW43_CS, Option.CYW43_CLK};
    KXPrintString("OPTION CYW43 PINS not used (");
    for (size_t i = 0; i < pins.size(); ++i) {
        char name[16];
        if (IsInvalidPin(pins[i]))
            std::snprintf(name, sizeof name, "pin %d", pins[i]);
        else
            std::snprintf(name, sizeof name, "GP%d", GpioOf(pins[i]));
        KXPrintString(i ? ", " : "");
        KXPrintString(name);
    }
    KXPrintString("): the radio is on GP23, GP24, GP25, GP29\r\n");
}

void CYW43Report()
{
    if (!cyw43_failed)
        return;
    char text[128];
    std::snprintf(text, sizeof text, "CYW43 radio failed to start on GP%d,GP%d,GP%d,GP%d (OPTION CYW43 PINS)\r\n",
                  cyw43_gp[kPowerOn], cyw43_gp[kData], cyw43_gp[kChipSelect], cyw43_gp[kClock]);
    KXPrintString(text);
}

} // namespace fw
