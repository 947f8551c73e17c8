// PORT, PWM and SYNC on the host interpreter, which act on the pin model directly.
#include "host/devices/models/frontend.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/integers.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/hardware/pins/pin_argument.h"
#include "host/interpreter/hardware/pins/pin_statements.h"
#include "platform/clock.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace host {
namespace {

// PORT reaches the pins of the 30-GPIO chip only, whatever the board.
constexpr int kHighestPortPin = 29;
constexpr double kPwmClockHz = 200'000'000;
// The largest 16-bit value; SetPwmFrequency halves a longer count until it fits.
constexpr int64_t kLongestWrap = 65535;
constexpr int64_t kSyncResolutionUs = 1000;
// Far beyond any run, and short enough to be added to the clock's time without overflow.
constexpr double kLongestSyncUs = 0x1p62;

std::array<int, kMostPwmSlices> g_pwm_wraps{};

// Both times are in microseconds although the clock counts milliseconds, so that a period such as
// 1500 us keeps its fraction from one SYNC to the next.
int64_t g_sync_period_us = 0; // 0 while none is set
int64_t g_sync_next_us = 0;

const RunReset kSyncReset{[] { g_sync_period_us = g_sync_next_us = 0; }, ResetTime::RunStart};

// (start, count [, start, count ...]): the pins in the order they are listed.
std::vector<int> ScanPortPinPairs()
{
    // (2, 2, 8, 1) gives GP2, GP3, GP8. A count of zero or less adds no pins, and a pin may be
    // listed twice. After an error the list holds whatever was read so far, so callers must look
    // at ErrorPending before they use it.
    std::vector<int> pins;
    if (!ExpectText("("))
        return pins;
    do {
        const int start = ParsePinArgument();
        if (start < 0 || !ExpectText(",", "PORT needs start pin and count pairs"))
            return pins;
        const int64_t count = EvalInteger();
        for (int64_t index = 0; index < count && !ErrorPending(); ++index) {
            // Checked for each pin rather than for the whole range, which also ends the loop early
            // for a huge count.
            if (!Require(start + index <= kHighestPortPin, "PORT runs past GP29"))
                return pins;
            pins.push_back(static_cast<int>(start + index));
        }
    } while (!ErrorPending() && AcceptText(","));
    ReadText(")");
    return pins;
}

// The lowest GP of a slice, to name in the hint.
int FirstPinOfSlice(int slice)
{
    // Slices 0 to 7 start at GP0, GP2 and so on to GP14; slice 8 starts at GP32 and slice 9 at
    // GP34.
    return slice < 8 ? 2 * slice : 32 + 2 * (slice - 8);
}

// An empty duty means that the statement leaves that output's duty alone, which differs from a
// duty of 0.
struct PwmDuties {
    std::optional<double> a;
    std::optional<double> b;
};

// [, dutyA [, dutyB [, ...]]]: a duty left out, or given as -1, stays as it was.
bool ScanDuties(PwmDuties& duties)
{
    for (int index = 0; AcceptText(","); ++index) {
        // An empty place still uses up its index, so in "PWM 1, 1000, , 50" the 50 is output B's
        // duty.
        if (PeekChar() == u',' || AtStatementEnd())
            continue;
        const double duty = EvalNumber();
        // Values after the second are evaluated, so that the scan moves past them, and then
        // dropped without a range check.
        if (index >= 2 || duty == -1)
            continue;
        if (!Require(duty >= 0 && duty <= 100, "PWM duty must be 0 to 100"))
            return false;
        (index == 0 ? duties.a : duties.b) = duty;
    }
    return !ErrorPending();
}

void SetPwmSlice(int slice, bool off, double frequency, const PwmDuties& duties)
{
    // Goes through all pins because several may share a slice. If none is set up for it, the error
    // is raised before any frequency is stored.
    bool found = false;
    for (int gp = 0; gp < kGpPinCount; ++gp) {
        PinState& pin = g_PinState[gp];
        if (pin.mode != PinMode::Pwm || GetPwmSlice(gp) != slice)
            continue;
        found = true;
        // An explicit PWM ends servo use, so a later SETPIN to PWM starts from duty 0 and not from
        // the servo position.
        pin.is_servo = false;
        // Even GP numbers are output A of their slice and odd ones output B.
        const std::optional<double>& duty = gp % 2 == 0 ? duties.a : duties.b;
        if (off)
            pin.pwm_duty = 0;
        else if (duty)
            pin.pwm_duty = *duty;
    }
    if (!RequireOr(found, [slice] {
            return "No pin is set up for PWM channel " + std::to_string(slice) + " (SETPIN " +
                   GpText(FirstPinOfSlice(slice)) + ", PWM)";
        }))
        return;
    // OFF only zeroes the duties; the slice's frequency and wrap stay as they were.
    if (!off) {
        g_PwmSliceFrequency[slice] = frequency;
        SetPwmFrequency(slice, frequency);
    }
    UpdatePinDisplay();
}

} // namespace

// PORT(start, count [, start, count ...]) = value
void StmtPort()
{
    const std::vector<int> pins = ScanPortPinPairs();
    if (ErrorPending() || !ExpectText("="))
        return;
    const int64_t value = EvalInteger();
    if (!ExpectStatementEnd())
        return;
    // Every pin is checked before a level changes, so a refused PORT leaves the whole group
    // untouched.
    for (const int gp : pins) {
        if (!RequireOr(g_PinState[gp].mode == PinMode::DigitalOut,
                       [gp] { return "PORT: " + GpText(gp) + " is not set as an output"; }))
            return;
    }
    // PORT(2, 2, 8, 1) = 5 sets GP2 high, GP3 low and GP8 high, from bits 1, 0, 1. The modulo
    // keeps the shift below 64, as a wider one is undefined; a list longer than that starts again
    // at bit 0. Levels are written directly so that the display is updated once for the group.
    for (size_t bit = 0; bit < pins.size(); ++bit)
        g_PinState[pins[bit]].level = (static_cast<uint64_t>(value) >> (bit % 64)) & 1;
    UpdatePinDisplay();
}

// PORT(start, count [, start, count ...]): the first pin listed is bit 0.
void FnPort(InterpValue& result)
{
    const std::vector<int> pins = ScanPortPinPairs();
    if (ErrorPending())
        return;
    uint64_t value = 0;
    // The result has 64 bits, so pins listed beyond the 64th are not read.
    for (size_t bit = 0; bit < pins.size() && bit < 64; ++bit) {
        const PinState& pin = g_PinState[pins[bit]];
        if (!RequireOr(pin.mode == PinMode::DigitalOut || pin.mode == PinMode::DigitalIn,
                       [&] { return "PORT: " + GpText(pins[bit]) + " is not set as an input or output"; }))
            return;
        value |= uint64_t{pin.level} << bit;
    }
    SetValueInteger(result, static_cast<int64_t>(value));
}

// PWM channel, frequency [, dutyA [, dutyB]] | PWM channel, OFF
void StmtPwm()
{
    const int64_t slice = EvalInteger();
    const int highest = GetPwmSliceCount() - 1;
    // The range is tested on the 64-bit value, before SetPwmSlice gets it as an int and uses it as
    // an index.
    if (ErrorPending() ||
        !RequireOr(slice >= 0 && slice <= highest,
                   [highest] { return "PWM channel must be 0 to " + std::to_string(highest); }) ||
        !ExpectText(","))
        return;
    const bool off = AcceptKeyword("OFF");
    double frequency = 0;
    PwmDuties duties;
    if (!off) {
        frequency = EvalNumber();
        if (!ScanDuties(duties))
            return;
    }
    // The pins change only after the whole statement has been read and accepted.
    if (!ExpectStatementEnd() || !Require(off || frequency > 0, "PWM frequency must be more than 0"))
        return;
    SetPwmSlice(static_cast<int>(slice), off, frequency, duties);
}

// SYNC period [, U | M | S] | SYNC
void StmtSync()
{
    // A multiple of 1000, because the clock counts whole milliseconds.
    const int64_t now_us = platform::ElapsedMilliseconds() * 1000;
    if (AtStatementEnd()) {
        if (!Require(g_sync_period_us > 0, "SYNC: set the period first with SYNC time [, U | M | S]"))
            return;
        if (now_us < g_sync_next_us) {
            // Rounds the wake time up, so SYNC does not return early. The next time advances from
            // the exact one and not from the wake-up, so rounding does not add up: with a period
            // of 1500 us from 0, the waits end at 2 ms and then at 3 ms.
            const int64_t wake_ms = (g_sync_next_us + 999) / 1000;
            g_sync_next_us += g_sync_period_us;
            SleepRun(wake_ms - now_us / 1000);
            return;
        }
        // A loop slower than the period does not wait, and does not try to catch up either.
        if (g_sync_next_us <= now_us)
            g_sync_next_us += ((now_us - g_sync_next_us) / g_sync_period_us + 1) * g_sync_period_us;
        return;
    }

    const double period = EvalNumber();
    double unit_us = 1;
    if (AcceptText(",")) {
        const std::string unit = ScanName();
        if (unit == "M")
            unit_us = 1000;
        else if (unit == "S")
            unit_us = 1'000'000;
        else if (unit != "U")
            return SetInterpreterError("SYNC: the period is U (microseconds), M (milliseconds) or S (seconds)");
    }
    if (!ExpectStatementEnd() || !Require(period > 0, "SYNC: the time must be more than 0"))
        return;
    // Clamping comes before the cast, since a double beyond the integer's range cannot be
    // converted. The lower limit of 1 keeps a tiny period from rounding to 0, which means no
    // period and would later be divided by.
    g_sync_period_us = static_cast<int64_t>(std::clamp(std::round(period * unit_us), 1.0, kLongestSyncUs));
    g_sync_next_us = now_us + g_sync_period_us;
    if (g_sync_period_us < kSyncResolutionUs)
        AddSimulationLogLine("SYNC: " + std::to_string(g_sync_period_us) +
                             " us is shorter than Quillon can time (1 ms)");
}

int SetPwmFrequency(int slice, double frequency)
{
    // Written as a negated comparison so that NaN is refused too.
    if (slice < 0 || slice >= kMostPwmSlices || !(frequency > 0))
        return 1;
    // For 1000 Hz the count is 200000, halved twice to 50000, and the stored wrap is 49999. The
    // minimum keeps the quotient of a very low frequency within the integer's range.
    auto count = static_cast<int64_t>(std::min(kPwmClockHz / frequency, 0x1p62));
    while (count > kLongestWrap)
        count >>= 1;
    g_pwm_wraps[slice] = static_cast<int>(count - 1);
    return 0;
}

int GetPwmWrap(int slice)
{
    return slice >= 0 && slice < kMostPwmSlices ? g_pwm_wraps[slice] : 0;
}

} // namespace host
