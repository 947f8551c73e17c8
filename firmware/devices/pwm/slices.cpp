/*
 * Converts a PWM frequency and duty into the divider, wrap and level of a slice, and records which
 * slices programs have in use. setpwm drives one pin directly and leaves that record alone;
 * MarkSliceInUse sets an entry and StopSlice clears it. PWMoff finds a slice's pins through
 * SignalPin, and the I/O reset step runs it over the slices.
 */
#include "firmware/devices/pwm/slices.h"

#include <algorithm>
#include <array>

#include "firmware/devices/pins/external_io.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/interpreter/errors.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/pwm.h"
#include "firmware/system/boot/chip.h"
#include "firmware/system/options/option_record.h"

namespace fw {

int BacklightSlice = kNoSlice;
int CameraSlice = kNoSlice;

namespace {

constexpr int64_t kLongestPeriod = 0xFFFF;
constexpr int kLargestDivider = 256;

std::array<bool, kPwmSlices> slices_in_use;

void StopProgramSlices()
{
    slices_in_use = {};
    for (int slice = 0; slice < PwmSliceCount(); ++slice) {
        // Sound and backlight keep their slices through a reset.
        if (slice != Option.AUDIO_SLICE && slice != BacklightSlice)
            PWMoff(slice);
    }
}

const IoResetStep kReset{IoResetStage::Pwm, StopProgramSlices};

} // namespace

PwmTiming::PwmTiming(double frequency) : frequency_(frequency)
{
    const double cycles = Option.CPU_Speed * 1000.0 / frequency;
    if (!(cycles >= 1 && cycles < (kLongestPeriod + 1) * kLargestDivider))
        error("Invalid frequency");
    auto period = static_cast<int64_t>(cycles);
    // At 150 MHz, 50 Hz needs 3,000,000 cycles. Six halvings bring that to 46,875, so the divider
    // is 64 and top is 46,874.
    for (; period > kLongestPeriod; period /= 2)
        ++halvings_;
    top_ = static_cast<uint16_t>(period - 1);
}

uint16_t PwmTiming::Counts(double duty) const
{
    // The factor 10 combines kHz to Hz (1000) with percent (1/100). In the 50 Hz case, a duty of
    // 25 is 750,000 cycles, and shifting by six halvings gives 11,718.
    const auto cycles = static_cast<int64_t>(Option.CPU_Speed / frequency_ * duty * 10);
    return static_cast<uint16_t>(std::clamp<int64_t>(cycles >> halvings_, 0, kLongestPeriod));
}

void PwmTiming::ApplyTo(int slice) const
{
    pwm_set_clkdiv(slice, static_cast<float>(1 << halvings_));
    pwm_set_wrap(slice, top_);
}

int PwmSliceCount()
{
    return rp2350a ? 8 : kPwmSlices;
}

bool SliceInUse(int slice)
{
    return slices_in_use[slice];
}
void MarkSliceInUse(int slice)
{
    slices_in_use[slice] = true;
}

void StopSlice(int slice)
{
    pwm_set_enabled(slice, false);
    slices_in_use[slice] = false;
}

int getslice(int pin)
{
    if (IsInvalidPin(pin))
        return 0;
    const PinDefRow& row = PinRow(pin);
    // Looking up the slice also records the pin for its channel, which is how PWMoff finds it
    // later.
    SignalPin(PwmMode(row.PwmSlice(), row.IsPwmChannelB())) = static_cast<uint8_t>(pin);
    return row.PwmSlice();
}

void setpwm(int pin, int& channel, int& slice, double frequency, double duty)
{
    const PwmTiming timing(frequency);
    slice = getslice(pin);
    channel = PinRow(pin).IsPwmChannelB();
    // gpio_init returns the pin to plain GPIO, so it must come before the PWM function is
    // selected.
    gpio_init(GpioOf(pin));
    gpio_set_function(GpioOf(pin), GpioFunction::Pwm);

    timing.ApplyTo(slice);
    pwm_set_chan_level(slice, static_cast<PwmChannel>(channel), timing.Counts(duty));
    pwm_set_enabled(slice, true);
}

void PWMoff(int slice)
{
    for (const bool channel_b : {false, true}) {
        const int pin = SignalPin(PwmMode(slice, channel_b));
        // Pins reserved at boot keep their configuration; the slice itself is stopped all the
        // same.
        if (pin != kNoPin && PinEntry(pin) < kReservedAtBoot)
            ExtCfg(pin, PinMode::Off);
    }
    StopSlice(slice);
}

} // namespace fw
