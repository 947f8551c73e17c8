// OPTION AUDIO. Whatever the output, the wraps of one PWM slice clock its samples.

#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pio/pio_dma.h"
#include "firmware/system/boot/chip.h"
#include "firmware/system/options/option_forms.h"
#include "firmware/system/options/option_pins.h"
#include "firmware/system/options/option_store.h"

namespace fw {

namespace {

void UseSlice(int slice)
{
    if (Option.DISPLAY_BL && PinRow(Option.DISPLAY_BL).PwmSlice() == slice)
        error("Channel in use for backlight");
    Option.AUDIO_SLICE = slice;
}

// The RP2350's 30-GPIO package has slices that reach no pin. Elsewhere the slice of a pin that is taken anyway serves.
void UseSpareSlice(int taken_pin)
{
    constexpr int kSliceWithoutPins = 11;
    UseSlice(kEdition.is_rp2350 && rp2350a ? kSliceWithoutPins : PinRow(taken_pin).PwmSlice());
}

// OPTION AUDIO VS1053 clock, mosi, miso, xcs, xdcs, dreq, xreset
void Codec(Text text)
{
    const auto [clock, mosi, miso, select, data_select, request, reset] = GetFreePins<7>(text);
    const int block = SpiBlockOf(clock, mosi, miso);
    if (block < 0)
        error("Not valid SPI pins");
    if (block == 0 ? SPI0locked : SPI1locked)
        error("SPI channel already configured for System SPI");
    UseSlice(PinRow(mosi).PwmSlice());
    Option.AUDIO_CLK_PIN = clock;
    Option.AUDIO_MOSI_PIN = mosi;
    Option.AUDIO_MISO_PIN = miso;
    Option.AUDIO_CS_PIN = select;
    Option.AUDIO_DCS_PIN = data_select;
    Option.AUDIO_DREQ_PIN = request;
    Option.AUDIO_RESET_PIN = reset;
}

// OPTION AUDIO SPI cs, clock, mosi
void SpiConverter(Text text)
{
    const auto [select, clock, mosi] = GetFreePins<3>(text);
    if (SpiBlockOf(clock, mosi) < 0)
        error("Not valid SPI pins");
    UseSpareSlice(clock);
    Option.AUDIO_CS_PIN = select;
    Option.AUDIO_CLK_PIN = clock;
    Option.AUDIO_MOSI_PIN = mosi;
}

// A PIO block reaches GPIO 0 to 31 or 16 to 47.
void RequireOnePioWindow(uint64_t gpios)
{
    if ((gpios & 0xFFFF) && (gpios >> 32))
        error("Attempt to define incompatible PIO pins");
}

// OPTION AUDIO I2S bit_clock, data. The word clock is the GPIO after the bit clock.
void I2s(Text text)
{
    const auto [bit_clock, data] = GetFreePins<2>(text);
    const int clock_gpio = GpioOf(bit_clock);
    if (clock_gpio == HighestGpio() || IsInvalidPin(PINMAP[clock_gpio + 1]))
        StandardError(Err::InvalidPin);
    const int word_clock = PINMAP[clock_gpio + 1];
    RequireFreePin(word_clock);
    if (data == bit_clock || data == word_clock)
        StandardError(Err::PinInUse, data, data);
    RequireOnePioWindow(GpiosOfAudioPio() | uint64_t{3} << clock_gpio | uint64_t{1} << GpioOf(data));
    UseSpareSlice(bit_clock);
    Option.audio_i2s_bclk = bit_clock;
    Option.audio_i2s_data = data;
}

// OPTION AUDIO left, right
void Pwm(Text text)
{
    const auto [left, right] = GetFreePins<2>(text);
    UseSlice(checkslice(left, right));
    Option.AUDIO_L = left;
    Option.AUDIO_R = right;
}

void Audio(Text text)
{
    static constexpr Subcommand kOutputs[] = {{"VS1053", Codec}, {"SPI", SpiConverter}, {"I2S", I2s}};
    if (checkstring(text, "DISABLE"))
        disable_audio();
    else if (Option.AUDIO_L || Option.AUDIO_CLK_PIN || Option.audio_i2s_bclk)
        error("Audio already configured");
    else if (!TrySubcommand(text, kOutputs))
        Pwm(text);
    SaveOptionsAndRestart();
}

constexpr OptionForm kForms[] = {{"AUDIO", Audio, Allowed::AtPrompt}};

} // namespace

constinit const OptionForms kAudioOptions = kForms;

} // namespace fw
