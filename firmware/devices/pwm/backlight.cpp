/*
 * Sets the display's brightness from a level of 0 to 100 by the means the panel offers: contrast
 * commands, the parallel panel's controller, or PWM on the backlight pin. At start-up dobacklight
 * reserves the pin and has setpwm fill in BacklightChannel and BacklightSlice. Later changes come
 * through setBacklight, which reuses that pair to retune the running slice.
 */
#include "firmware/devices/pwm/backlight.h"

#include <algorithm>

#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pwm/slices.h"
#include "firmware/graphics/panels/panels.h"
#include "firmware/interpreter/basic.h"
#include "firmware/graphics/panels/i2c_panel.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/pwm.h"
#include "firmware/system/options/option_store.h"

namespace fw {
namespace {

constexpr int kUsualFrequency = 50'000;
constexpr uint8_t kSetContrast = 0x81;

int BacklightChannel = 0;

int DefaultFrequency()
{
    return Option.DISPLAY_TYPE == kILI9488W ? 1000 : kUsualFrequency;
}

bool HasBacklightPin()
{
    return !IsInvalidPin(Option.DISPLAY_BL) &&
           (IsSpiColourPanel(Option.DISPLAY_TYPE) || IsParallelPanel(Option.DISPLAY_TYPE));
}

void DimBacklightPin(int level, int frequency)
{
    // Until a slice is known, setpwm sets up the pin and fills in both variables by reference;
    // later calls take the path below.
    if (BacklightSlice == kNoSlice)
        return setpwm(Option.DISPLAY_BL, BacklightChannel, BacklightSlice, frequency, level);

    const PwmTiming timing(frequency);
    gpio_set_function(GpioOf(Option.DISPLAY_BL), GpioFunction::Pwm);
    timing.ApplyTo(BacklightSlice);
    // At level 100 Counts comes to about top + 1, so it is held to top.
    pwm_set_chan_level(BacklightSlice, static_cast<PwmChannel>(BacklightChannel),
                       std::min(timing.Counts(level), timing.top()));
    pwm_set_enabled(BacklightSlice, true);
}

// These panels have no backlight: their pixels shine.
void SetContrast(int level)
{
    // The command byte goes first, then the level scaled to a byte: 50 becomes 127 and 100 becomes
    // 255.
    for (const uint8_t byte : {kSetContrast, static_cast<uint8_t>(level * 255 / 100)}) {
        if (IsI2cPanel(Option.DISPLAY_TYPE))
            I2C_Send_Command(byte, true);
        else
            spi_write_command(byte);
    }
}

} // namespace

void dobacklight()
{
    if (IsInvalidPin(Option.DISPLAY_BL))
        return;
    ReserveAtBoot(Option.DISPLAY_BL);
    setpwm(Option.DISPLAY_BL, BacklightChannel, BacklightSlice, DefaultFrequency(), Option.BackLightLevel);
}

void setBacklight(int level, int frequency)
{
    if constexpr (kEdition.has_panels) {
        const int type = Option.DISPLAY_TYPE;
        if (IsI2cPanel(type) || type == kSSD1306SPI)
            SetContrast(level);
        // When a pin does the dimming, the controller stays at full, otherwise the two reductions
        // would multiply.
        if (IsParallelPanel(type))
            SetBacklightSSD1963(HasBacklightPin() ? 100 : level);
        if (HasBacklightPin())
            DimBacklightPin(level, frequency != 0 ? frequency : DefaultFrequency());
    }
}

// BACKLIGHT level [, DEFAULT | frequency]
void cmd_backlight()
{
    const Arguments args(cmdline, 2);
    const auto level = static_cast<int>(args.Int(0, 0, 100));
    const int type = Option.DISPLAY_TYPE;
    // The comparison relies on the order of the display types: those up to kSSD1306I2C32 are let
    // through without a pin.
    if (!HasBacklightPin() && !IsParallelPanel(type) && type > kSSD1306I2C32 && type != kSSD1306SPI)
        error("Backlight not set up");

    const bool store = args.Is(1, "DEFAULT");
    if (store) {
        // The stored level is the one dobacklight applies at the next start.
        Option.BackLightLevel = static_cast<uint8_t>(level);
        SaveOptions();
    }
    setBacklight(level, store ? kUsualFrequency : static_cast<int>(args.Int(1, 100, 100'000, kUsualFrequency)));
}

} // namespace fw
