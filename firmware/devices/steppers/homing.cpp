// The safety side of the motion controller: limit switches, the emergency stop, their trips and G28 homing.
#include <cmath>
#include <cstring>

#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_io.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/devices/steppers/machine.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/console/console.h"

namespace fw {

// Sets up the six limit inputs, runs the blocking G28 homing sequence and prints latched trips to
// the console. StepperHwLimits fills the pin table, polarity mask and enable flag in
// stepper_system, and SwitchAsserted reads every switch through them, so homing is refused until
// they have been set. G28 moves one axis at a time: fast towards the minimum switch, then slowly
// away until it releases, and that point becomes zero. The code here only reads and clears the
// atomic trip latches. Failures while an axis is moving go through HomingError, which does not
// return.
std::atomic<bool> stepper_estop_trip_latched = false;
std::atomic<bool> stepper_limit_trip_latched = false;
// One bit per GPIO number, not per switch index; the report maps bits back to switches through
// limit_pins.
std::atomic<uint64_t> stepper_limit_trip_mask = 0;

namespace {

// Same order as limit_pins: index 2 * axis is the minimum switch and the odd index after it the
// maximum.
constexpr const char* kSwitchNames[6] = {"X_MIN", "X_MAX", "Y_MIN", "Y_MAX", "Z_MIN", "Z_MAX"};

// An unassigned slot is never asserted. Otherwise the pin level is compared with the GPIO's bit in
// limit_active_high, so with that bit clear a low level counts as asserted.
bool SwitchAsserted(int index)
{
    const uint8_t gpio = stepper_system.limit_pins[index];
    return gpio != kNoGpio && gpio_get(gpio) == ((stepper_system.limit_active_high >> gpio & 1) != 0);
}

// Every failure of homing leaves it, so that the limit switches are watched again.
[[noreturn]] void HomingError(const char* message)
{
    stepper_system.homing_active = false;
    StepperError(message);
}

// The switch is read five times, 1 ms apart, and must agree with `wanted` every time.
bool SwitchStays(int index, bool wanted)
{
    for (int read = 0; read < 5; ++read) {
        if (SwitchAsserted(index) != wanted)
            return false;
        // No wait follows the fifth read, so full agreement takes about 4 ms, while the first
        // mismatch returns at once.
        if (read < 4)
            busy_wait_us(1000);
    }
    return true;
}

// Gives the low time between pulses; the 10 us taken off are the high time spent in Step. At 50
// mm/s and 80 steps/mm the full period is 250 us, so 240 is returned. Very high rates are held at
// 10 us.
uint32_t StepPeriodUs(double speed, double steps_per_mm)
{
    const auto period = static_cast<int64_t>(1e6 / (speed * steps_per_mm)) - 10;
    return static_cast<uint32_t>(std::max<int64_t>(period, 10));
}

// The E-STOP input is active low. The latch is tested as well, so a trip whose switch has already
// been released still ends homing.
void CheckEstopWhileHoming()
{
    if (stepper_estop_trip_latched || (stepper_system.estop_pin != kNoGpio && !gpio_get(stepper_system.estop_pin)))
        HomingError("Hardware E-STOP active");
}

// Blocks for the whole step and keeps position_steps in line with the pulses sent. The caller must
// already have set the direction pin to match `direction`.
void Step(StepperAxis& axis, int direction, uint32_t period_us)
{
    gpio_put(axis.step_pin, true);
    busy_wait_us(10);
    gpio_put(axis.step_pin, false);
    axis.position_steps += direction;
    busy_wait_us(period_us);
}

// Requires a minimum switch on the axis, since the approach ends only on that switch or on an
// error.
void HomeAxis(int n)
{
    StepperAxis& axis = stepper_system.axes[n];
    const int min_switch = 2 * n;
    const double fast = axis.max_velocity * stepper_system.homing_fast_factor;
    // Written as negated comparisons so that NaN is rejected along with zero and negative values,
    // before any division by them.
    if (!(fast > 0) || !(axis.steps_per_mm > 0))
        HomingError("Invalid axis configuration for homing");
    gpio_put(axis.dir_pin, axis.dir_invert);
    // Gives the driver time to take in the new direction before the first pulse.
    busy_wait_us(10);
    const uint32_t approach = StepPeriodUs(fast, axis.steps_per_mm);
    const int32_t start = axis.position_steps;
    // The approach gives up after 1000 mm of travel, which is 80,000 steps at 80 steps/mm. The
    // distance is compared in 64 bits so that the subtraction cannot overflow.
    const auto furthest = static_cast<int64_t>(1000.0 * axis.steps_per_mm);
    for (;;) {
        if (int64_t{start} - axis.position_steps >= furthest)
            HomingError("Homing failed - limit not reached");
        CheckEstopWhileHoming();
        // The single read keeps the loop fast while the switch is open; only a hit pays for the
        // debounce. If the switch is already pressed at the start, no approach step is made.
        if (SwitchAsserted(min_switch) && SwitchStays(min_switch, true))
            break;
        Step(axis, -1, approach);
    }
    busy_wait_us(250'000);

    const double slow = axis.max_velocity * stepper_system.homing_slow_factor;
    if (!(slow > 0))
        HomingError("Invalid axis configuration for homing");
    gpio_put(axis.dir_pin, !axis.dir_invert);
    busy_wait_us(10);
    const uint32_t backoff = StepPeriodUs(slow, axis.steps_per_mm);
    // At least one step is allowed, even if the backoff distance rounds to zero. With 80 steps/mm
    // and 2 mm the limit is 160 steps.
    const auto most = std::max<int64_t>(1, std::lround(axis.steps_per_mm * axis.home_backoff_mm));
    for (int64_t steps = 0;; ++steps) {
        CheckEstopWhileHoming();
        if (!SwitchAsserted(min_switch) && SwitchStays(min_switch, false))
            break;
        // Tested after the switch, so the position reached by the last permitted step still gets
        // its chance to read clear.
        if (steps >= most)
            HomingError("Homing failed - limit switch did not clear during backoff");
        Step(axis, 1, backoff);
    }
    // Zero is where the switch released, not where it was first hit.
    axis.position_steps = 0;
    static constexpr const char* kLetters[] = {"X", "Y", "Z"};
    KXPrintf("%s axis homed and zeroed\r\n", kLetters[n]);
}

} // namespace

bool StepperLimitAsserted()
{
    for (int index = 0; index < 6; ++index) {
        if (SwitchAsserted(index))
            return true;
    }
    return false;
}

// Bit numbers follow the limit_pins order: X_MIN and Y_MAX together give 1 | 8 = 9.
int StepperLimitBits()
{
    int bits = 0;
    for (int index = 0; index < 6; ++index)
        bits |= SwitchAsserted(index) ? 1 << index : 0;
    return bits;
}

// HWLIMITS x_min, y_min, z_min [, x_max, y_max, z_max [, invert_mask]]
void StepperHwLimits(Text text)
{
    constexpr const char* kSyntax = "Syntax: STEPPER HWLIMITS x_min, y_min, z_min [,x_max, y_max, z_max [,invert_mask]]";
    const Arguments args(text, 7);
    if (args.size() < 3 || !args.Has(0) || !args.Has(1) || !args.Has(2))
        StepperError(kSyntax);
    // In the order of the arguments: x_min, y_min, z_min, x_max, y_max, z_max.
    std::array<uint8_t, 6> given;
    given.fill(kNoGpio);
    for (int n = 0; n < std::min(args.size(), 6); ++n) {
        if (!args.Has(n))
            continue;
        Text item = args[n];
        while (*item == ' ')
            ++item;
        // A plain 0 leaves the slot unassigned, just like an omitted optional argument. This also
        // holds for the three minimum pins, which must be present but may be 0.
        if (item[0] == '0' && (item[1] == 0 || item[1] == ' '))
            continue;
        const int pin = getpinarg(item);
        CheckPin(pin, kAcceptDs18b20);
        given[n] = static_cast<uint8_t>(GpioOf(pin));
    }
    const int invert = args.size() > 6 && args.Has(6) ? static_cast<int>(args.Int(6, 0, 63)) : 0;
    // All conflict checks run before the old pins are released, so a rejected command leaves the
    // previous limit setup in place.
    for (const uint8_t gpio : given) {
        if (gpio == kNoGpio)
            continue;
        for (const StepperAxis& axis : stepper_system.axes) {
            if (axis.step_pin == gpio || axis.dir_pin == gpio || axis.enable_pin == gpio)
                StepperError("Limit pin conflicts with axis pin");
        }
        if (gpio == stepper_system.spindle_pin)
            StepperError("Limit pin conflicts with spindle pin");
        if (gpio == stepper_system.estop_pin)
            StepperError("Limit pin conflicts with E-STOP pin");
    }
    for (int a = 0; a < 6; ++a) {
        for (int b = a + 1; b < 6; ++b) {
            if (given[a] == kNoGpio || given[a] != given[b])
                continue;
            // In argument order the maximum of an axis sits three places after its minimum, so
            // only pairs such as 1 and 4 (Y) may share a pin. Such a pair has one polarity bit per
            // GPIO, hence the matching invert bits.
            if (b != a + 3)
                StepperError("Limit pins must be unique (except same-axis min/max)");
            if ((invert >> a & 1) != (invert >> b & 1))
                StepperError("Shared min/max limit pin: invert_mask bits must match");
        }
    }
    for (const uint8_t old : stepper_system.limit_pins) {
        if (old != kNoGpio)
            ExtCfg(PINMAP[old], PinMode::Off);
    }
    stepper_system.limit_mask = 0;
    stepper_system.limit_active_high = 0;
    for (int n = 0; n < 6; ++n) {
        const int axis = n % 3;
        const bool is_max = n >= 3;
        const uint8_t gpio = given[n];
        // Converts argument order to table order: y_max is n = 4, so axis 1 and slot 3.
        stepper_system.limit_pins[2 * axis + is_max] = gpio;
        if (gpio == kNoGpio)
            continue;
        stepper_system.limit_mask |= uint64_t{1} << gpio;
        const bool active_high = invert >> n & 1;
        if (active_high)
            stepper_system.limit_active_high |= uint64_t{1} << gpio;
        // The pull is opposite to the active level, so an open switch reads as not asserted.
        ExtCfg(PINMAP[gpio], PinMode::DigitalIn, static_cast<int>(active_high ? PinOp::PullDown : PinOp::PullUp));
    }
    // Reserving waits until every input is configured, because a shared pin passes through the
    // loop above twice.
    for (const uint8_t gpio : given) {
        if (gpio != kNoGpio)
            ExtCfg(PINMAP[gpio], kReservedForFunction);
    }
    stepper_system.hw_limits_enabled = true;
    KXPrintString("Hardware limit switches configured\r\n");
}

void cmd_stepper_home_axes(const bool (&chosen)[3], bool any_words)
{
    if (!stepper_initialized)
        StepperError("Stepper not initialized");
    if (stepper_system.motion_active)
        StepperError("Cannot home while motion active");
    bool home[3] = {};
    bool any = false;
    for (int n = 0; n < 3; ++n) {
        // Without axis words every configured axis is homed; with them, a chosen axis that is not
        // configured is dropped silently as long as another one remains.
        home[n] = (any_words ? chosen[n] : true) && stepper_system.axes[n].configured();
        any = any || home[n];
    }
    if (any_words && !any)
        StepperError("G28 requires at least one axis specified (X, Y, or Z with non-zero value)");
    if (!any)
        StepperError("G28 has no configured axes to home");
    if (!stepper_system.hw_limits_enabled)
        StepperError("G28 requires minimum limit switches configured (use STEPPER HWLIMITS)");
    static constexpr const char* kMissing[] = {"G28 requires X minimum limit switch configured",
                                               "G28 requires Y minimum limit switch configured",
                                               "G28 requires Z minimum limit switch configured"};
    for (int n = 0; n < 3; ++n) {
        if (home[n] && stepper_system.limit_pins[2 * n] == kNoGpio)
            StepperError(kMissing[n]);
    }
    // Every refusal above comes before this point, so a rejected G28 changes no motion state.
    gcode_buffer_init();
    const bool was_armed = stepper_armed;
    // The old value is put back only on success; a homing failure leaves the stepper disarmed.
    stepper_armed = false;
    stepper_system.homing_active = true;
    KXPrintString("Homing axes...\r\n");
    for (const int n : {2, 0, 1}) {
        if (home[n])
            HomeAxis(n);
    }
    // The offsets of all three axes are cleared, including axes that were not homed.
    for (int n = 0; n < 3; ++n)
        stepper_system.g92_offset[n] = 0;
    planner_sync_to_physical();
    // Checked again once all axes have moved, since a switch that cleared during its own backoff
    // may have closed since.
    for (int n = 0; n < 3; ++n) {
        if (home[n] && SwitchAsserted(2 * n))
            HomingError("Homing failed - limit switch still active after backoff");
    }
    // Drops trips latched before or during homing, so that they are not reported afterwards.
    stepper_limit_trip_latched = false;
    stepper_limit_trip_mask = 0;
    stepper_system.homing_active = false;
    stepper_system.position_known = true;
    stepper_armed = was_armed;
    KXPrintString("Homing complete\r\n");
}

void stepper_report_latched_trips()
{
    if (!stepper_initialized) {
        stepper_limit_trip_latched = false;
        stepper_estop_trip_latched = false;
        stepper_limit_trip_mask = 0;
        return;
    }
    // The exchange reads and clears in one operation, so each latched trip is printed once and one
    // arriving later is kept for the next call.
    if (stepper_limit_trip_latched.exchange(false)) {
        const uint64_t mask = stepper_limit_trip_mask.exchange(0);
        KXPrintString("Hardware limit switch trip - emergency stop\r\n");
        char names[120] = "";
        for (int index = 0; index < 6; ++index) {
            const uint8_t gpio = stepper_system.limit_pins[index];
            // A pin shared by both ends of an axis matches twice, so one trip lists, for example,
            // both X_MIN and X_MAX.
            if (gpio == kNoGpio || !(mask >> gpio & 1))
                continue;
            if (names[0] != 0)
                std::strncat(names, ", ", sizeof names - std::strlen(names) - 1);
            std::strncat(names, kSwitchNames[index], sizeof names - std::strlen(names) - 1);
        }
        if (names[0] != 0)
            KXPrintf("Asserted: %s\r\n", names);
        KXPrintString("Mode forced to TEST, buffer cleared, position unknown\r\n");
        KXPrintString("Clear the switch condition and re-home (G28), then STEPPER RUN\r\n");
    }
    if (stepper_estop_trip_latched.exchange(false)) {
        KXPrintString("Hardware E-STOP trip - emergency stop\r\n");
        KXPrintString("Clear E-STOP switch, re-home (G28), then STEPPER RUN\r\n");
    }
}

} // namespace fw
