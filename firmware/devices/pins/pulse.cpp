// PULSE and PULSIN.
#include "firmware/devices/pins/pulse.h"

#include <algorithm>
#include <array>

#include "firmware/devices/pins/external_io.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_io.h"
#include "firmware/interpreter/basic.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/time/timers.h"

namespace fw {
namespace {

// Up to here a pulse is timed to the microsecond, while the program waits.
constexpr int kLongestForegroundMs = 2;

// Volatile, because the 1 ms tick counts the slots down while the program looks at them.
struct Pulse {
    volatile int pin;
    volatile int32_t ms_left; // 0 in a free slot
};

std::array<Pulse, 5> pulses;

void ForgetPulses()
{
    // The slots are freed without a toggle, so the pins keep the level they have.
    for (Pulse& pulse : pulses)
        pulse.ms_left = 0;
}

const IoResetStep kReset{IoResetStage::Pulses, ForgetPulses};

// False when no pulse runs on the pin.
bool RetimePulse(int pin, int32_t ms)
{
    // Without the lock the tick could end the pulse between the search and the write; the freed
    // slot would then run again and add a toggle.
    mT4IntEnable(false);
    const auto running = std::ranges::find_if(pulses, [pin](const Pulse& p) { return p.ms_left > 0 && p.pin == pin; });
    if (running != pulses.end()) {
        running->ms_left = ms;
        // The tick skips a slot at 0, so the closing toggle is made here.
        if (ms == 0)
            PinSetBit(pin, PinOp::Toggle);
    }
    mT4IntEnable(true);
    return running != pulses.end();
}

void StartBackgroundPulse(int pin, int32_t ms)
{
    const auto slot = std::ranges::find_if(pulses, [](const Pulse& pulse) { return pulse.ms_left == 0; });
    if (slot == pulses.end())
        error("Too many concurrent PULSE commands");
    PinSetBit(pin, PinOp::Toggle);
    slot->pin = pin;
    // Set last: this hands the slot to the tick, which by then must find the pin.
    slot->ms_left = ms;
}

// False when the pin still has the level `limit_us` after `start`.
bool WaitWhileLevel(int pin, bool level, uint64_t start, int64_t limit_us)
{
    while (PinReadFunc(pin) == level) {
        if (static_cast<int64_t>(time_us_64() - start) > limit_us)
            return false;
        tight_loop_contents();
    }
    return true;
}

int64_t MeasurePulse(int pin, bool level, int64_t wait_limit_us, int64_t width_limit_us)
{
    const uint64_t start = time_us_64();
    // The first wait lets a pulse already under way pass, the second finds the next edge. Both
    // count from the same start, so the limit covers them together.
    if (!WaitWhileLevel(pin, level, start, wait_limit_us) || !WaitWhileLevel(pin, !level, start, wait_limit_us))
        return -1;
    const uint64_t leading_edge = time_us_64();
    return WaitWhileLevel(pin, level, leading_edge, width_limit_us) ? time_us_64() - leading_edge : -1;
}

} // namespace

void TickPulses()
{
    for (Pulse& pulse : pulses) {
        if (pulse.ms_left == 0)
            continue;
        // The first tick may come at once, so a pulse of 5 ms ends at the fifth tick, after
        // between 4 and 5 ms.
        pulse.ms_left = pulse.ms_left - 1;
        if (pulse.ms_left == 0)
            PinSetBit(pulse.pin, PinOp::Toggle);
    }
}

// PULSE pin, milliseconds
void cmd_pulse()
{
    const Arguments args(cmdline, 2);
    if (args.items() != 3)
        SyntaxError();
    const int pin = getpinarg(args[0]);
    if (!PinIs(pin, PinMode::DigitalOut))
        error("Pin %/| is not an output", pin, pin);
    const double width = args.Number(1);
    // Written as a negation so that NaN is refused too; the upper bound keeps the conversion to
    // int32_t in range.
    if (!(width >= 0 && width <= INT32_MAX))
        StandardError(Err::NumberOutOfBounds);

    // The foreground still uses the fraction: 2.5 becomes 2 here, is not above the limit and is
    // timed at 2500 us. A width of 0.5 becomes 0 and ends a pulse that already runs.
    const auto ms = static_cast<int32_t>(width);
    if (RetimePulse(pin, ms) || width == 0)
        return;
    if (ms > kLongestForegroundMs)
        return StartBackgroundPulse(pin, ms);
    PinSetBit(pin, PinOp::Toggle);
    busy_wait_us(static_cast<uint64_t>(width * 1000));
    PinSetBit(pin, PinOp::Toggle);
}

// PULSIN(pin, polarity [, wait limit [, width limit]])
void fun_pulsin()
{
    constexpr int64_t kShortestLimitUs = 5;
    constexpr int64_t kLongestLimitUs = 10'000'000;

    const Arguments args(ep, 4);
    if (args.items() < 3 || args.items() % 2 == 0)
        SyntaxError();
    const int pin = getpinarg(args[0]);
    if (!PinIs(pin, PinMode::DigitalIn))
        error("Pin %/| is not an input", pin, pin);
    const bool level = args.Int(1) != 0;
    const int64_t wait_limit = args.Int(2, kShortestLimitUs, kLongestLimitUs, 100'000);
    // Without a width limit of its own, the pulse may last as long as the wait.
    const int64_t width_limit = args.Int(3, kShortestLimitUs, kLongestLimitUs, wait_limit);
    ReturnInteger(MeasurePulse(pin, level, wait_limit, width_limit));
}

} // namespace fw
