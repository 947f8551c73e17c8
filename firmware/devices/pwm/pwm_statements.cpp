// PWM and SERVO.
#include <array>
#include <cmath>
#include <optional>

#include "firmware/devices/pins/counting.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pwm/slices.h"
#include "firmware/interpreter/basic.h"
#include "firmware/devices/steppers/steppers.h"
#include "firmware/sim/sdk/pwm.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

// Channels A and B, in percent; negative for an inverted output, and nothing for a channel that is not used.
using Duties = std::array<std::optional<double>, 2>;

int GetFreeSlice(const Arguments& args)
{
    if (args.items() < 3)
        SyntaxError();
    const auto slice = static_cast<int>(args.Int(0, 0, PwmSliceCount() - 1));
    if (slice == kFastCounterSlice && PinIs(kFastCounterPin, PinMode::FastFrequency))
        error("Channel in use for fast frequency");
    if (slice == BacklightSlice)
        error("Channel in use for backlight");
    if (slice == Option.AUDIO_SLICE)
        error("Channel in use for Audio");
    if (slice == CameraSlice)
        error("Channel in use for Camera");
    if (slice == kStepperSlice && StepperInitialised())
        error("Channel in use for Stepper");
    return slice;
}

std::optional<double> GetPercentage(const Arguments& args, int n, double minimum, double maximum)
{
    if (!args.Has(n))
        return std::nullopt;
    const double value = args.Number(n);
    // Written as a negated range so that a NaN, which fails both comparisons, is rejected too.
    if (!(value >= minimum && value <= maximum))
        SyntaxError();
    return value;
}

void set_PWM(int slice, double frequency, const Duties& duties, bool phase_correct, bool defer)
{
    const PwmTiming timing(frequency);
    // Both channels are checked before any register is written, so a missing pin leaves the slice
    // as it was.
    for (const bool b : {false, true}) {
        if (duties[b] && SignalPin(PwmMode(slice, b)) == kNoPin)
            StandardError(Err::PinNotPwm);
    }

    timing.ApplyTo(slice);
    // The sign of a duty only selects the inverted output; the level below is worked out from its
    // absolute value.
    pwm_set_output_polarity(slice, duties[0].value_or(0) < 0, duties[1].value_or(0) < 0);
    pwm_set_phase_correct(slice, phase_correct);
    for (const bool b : {false, true}) {
        if (!duties[b])
            continue;
        ExtCfg(SignalPin(PwmMode(slice, b)), kReservedForFunction);
        const uint16_t counts = timing.Counts(std::abs(*duties[b]));
        // A duty of 100 gives counts of about top + 1, so the level ends up at top. Zero is kept
        // apart because 0 - 1 would wrap to 65535.
        pwm_set_chan_level(slice, b ? PwmChannel::B : PwmChannel::A, counts == 0 ? 0 : counts - 1);
    }

    // This must come before the slice is marked. A new slice starts at once unless deferred, in
    // which case PWM SYNC starts it; one already in use keeps its present state, running or not.
    if (!SliceInUse(slice) && !defer)
        pwm_set_enabled(slice, true);
    MarkSliceInUse(slice);
}

bool IsSystemSlice(int slice)
{
    return slice == Option.AUDIO_SLICE || slice == BacklightSlice || slice == CameraSlice;
}

// PWM SYNC offset0 [, offset1]...
void Synchronise(Text text)
{
    constexpr double kLeaveAlone = -1;

    const Arguments args(text, kPwmSlices);
    std::array<double, kPwmSlices> offsets;
    for (int slice = 0; slice < kPwmSlices; ++slice) {
        offsets[slice] = GetPercentage(args, slice, kLeaveAlone, 100).value_or(kLeaveAlone);
        // GetPercentage lets through everything from -1 up, so fractions such as -0.5 are refused
        // here; only exactly -1 means leave alone.
        if (offsets[slice] < 0 && offsets[slice] != kLeaveAlone)
            SyntaxError();
        if (slice == kStepperSlice && StepperInitialised() && (offsets[slice] >= 0 || SliceInUse(slice)))
            error("Channel 10 in use for Stepper");
    }

    // What runs already (the system's slices, the fast counter, the stepper's clock) must not be stopped by the mask.
    uint32_t mask = pwm_get_mask_enabled();
    for (int slice = 0; slice < kPwmSlices; ++slice) {
        if (!SliceInUse(slice) || IsSystemSlice(slice))
            continue;
        // A slice in use joins the mask even without an offset, so one that was deferred starts
        // now as well.
        mask |= 1u << slice;
        if (offsets[slice] >= 0) {
            pwm_set_enabled(slice, false);
            // The slice is stopped first so that its counter holds this value until the common
            // start. With top at 999, an offset of 25 starts it at 749; an offset of 0 starts it
            // at top, about to wrap.
            pwm_set_counter(slice, static_cast<uint16_t>(pwm_hw().slice[slice].top * (100 - offsets[slice]) / 100));
        }
    }
    // A single write of the whole mask starts the prepared slices together, which keeps their
    // offsets exact.
    pwm_set_mask_enabled(mask);
}

} // namespace

// PWM slice, frequency, [duty A] [, duty B [, phase correct [, defer]]]
// PWM slice, OFF
// PWM SYNC ...
void cmd_pwm()
{
    if (const Text offsets = checkstring(cmdline, "SYNC"))
        return Synchronise(offsets);

    const Arguments args(cmdline, 6);
    const int slice = GetFreeSlice(args);
    if (args.Is(1, "OFF"))
        return PWMoff(slice);
    if (args.items() < 5)
        SyntaxError();

    const double requested = args.Number(1);
    const bool phase_correct = args.Int(4, 0, 1, 0);
    const bool defer = args.Int(5, 0, 1, 0);
    // Counting up and down again takes twice as long.
    const double frequency = phase_correct ? 2 * requested : requested;
    // The limit is a quarter of the CPU clock and applies to the doubled value: at 150 MHz it is
    // 37.5 MHz, or 18.75 MHz as requested in phase-correct mode.
    if (!(frequency > 0 && frequency <= Option.CPU_Speed / 4 * 1000))
        error("Invalid frequency");
    const Duties duties = {GetPercentage(args, 2, -100, 100), GetPercentage(args, 3, -100, 100)};
    set_PWM(slice, frequency, duties, phase_correct, defer);
}

// SERVO slice, [position A] [, position B]
// SERVO slice, OFF
void cmd_Servo()
{
    constexpr double kFrequency = 50;
    // Positions 0 to 100 are pulses of 1 to 2 ms.
    constexpr double kDutyAtZero = 5;
    // The period at 50 Hz is 20 ms, so position 50 gives 50 * 0.05 + 5 = 7.5 percent, a pulse of
    // 1.5 ms.
    constexpr double kDutyPerPosition = 0.05;

    const Arguments args(cmdline, 3);
    const int slice = GetFreeSlice(args);
    if (args.Is(1, "OFF"))
        return PWMoff(slice);

    // Positions may overshoot by 20 either way, giving duties of 4 to 11 percent (0.8 to 2.2 ms).
    // They stay positive, so set_PWM never inverts a servo output.
    Duties duties = {GetPercentage(args, 1, -20, 120), GetPercentage(args, 2, -20, 120)};
    for (std::optional<double>& duty : duties) {
        if (duty)
            duty = *duty * kDutyPerPosition + kDutyAtZero;
    }
    set_PWM(slice, kFrequency, duties, false, false);
}

} // namespace fw
