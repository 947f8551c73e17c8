#include "firmware/system/options/option_pins.h"

#include "firmware/devices/pins/pin_config.h"
#include "firmware/system/options/option_record.h"

#include <initializer_list>

namespace fw {

namespace {

void ReleasePins(std::initializer_list<uint8_t*> fields)
{
    for (uint8_t* field : fields) {
        ForcePinOff(*field);
        *field = 0;
    }
}

} // namespace

void RequireFreePin(int pin)
{
    if (!PinIs(pin, PinMode::Off))
        StandardError(Err::PinInUse, pin, pin);
}

int GetFreePin(Text text)
{
    const int pin = getpinarg(text);
    RequireFreePin(pin);
    return pin;
}

void disable_sd()
{
    ReleasePins({&Option.SD_CS, &Option.SD_CLK_PIN, &Option.SD_MOSI_PIN, &Option.SD_MISO_PIN});
    Option.CombinedCS = 0;
}

void disable_audio()
{
    const size_t word_clock = GpioOf(Option.audio_i2s_bclk) + size_t{1};
    if (Option.audio_i2s_bclk && word_clock < PINMAP.size())
        ForcePinOff(PINMAP[word_clock]);
    ReleasePins({&Option.AUDIO_L, &Option.AUDIO_R, &Option.AUDIO_CLK_PIN, &Option.AUDIO_CS_PIN, &Option.AUDIO_DCS_PIN,
                 &Option.AUDIO_DREQ_PIN, &Option.AUDIO_MOSI_PIN, &Option.AUDIO_MISO_PIN, &Option.AUDIO_RESET_PIN,
                 &Option.audio_i2s_bclk, &Option.audio_i2s_data});
    Option.AUDIO_SLICE = kNoAudioSlice;
}

void disable_systemi2c()
{
    ReleasePins({&Option.SYSTEM_I2C_SCL, &Option.SYSTEM_I2C_SDA});
}

void disable_systemspi()
{
    ReleasePins({&Option.SYSTEM_MOSI, &Option.SYSTEM_MISO, &Option.SYSTEM_CLK});
}

int checkslice(int left_pin, int right_pin)
{
    const PinDefRow& left = PinRow(left_pin);
    const PinDefRow& right = PinRow(right_pin);
    if (left.PwmSlice() != right.PwmSlice())
        error("Pins not on same PWM slice");
    if (left.IsPwmChannelB() == right.IsPwmChannelB())
        error("Pins both same channel");
    return left.PwmSlice();
}

} // namespace fw
