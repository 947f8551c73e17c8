// The step interrupt: PWM slice 10 wraps 100,000 times a second and each wrap moves the machine one tick along the
// current block. It runs while the firmware thread is parked anywhere, so it takes no lock, allocates nothing and
// prints nothing; it only reads the block it copied out of the buffer and writes pins and counters.
#include <cmath>

#include "firmware/devices/pwm/slices.h"
#include "firmware/devices/steppers/machine.h"
#include "firmware/editions/edition.h"
#include "firmware/sim/sdk/clocks.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sim/sdk/pwm.h"

namespace fw {
namespace {

constexpr double kTick = 1 / kStepTickHz;

Block current;
bool have_current = false;
double travelled = 0; // mm along the current block
double speed = 0;     // mm/s
double elapsed = 0;   // s into the current block
uint32_t dwell_left = 0;
uint32_t step_pins_high = 0; // bit per axis: a STEP pulse to end at the next tick
bool estop_asserted = false; // at the last tick

std::array<double, kStepperAxes> PointAt(const Block& block, double s)
{
    const double f = block.length > 0 ? s / block.length : 1;
    std::array<double, kStepperAxes> point;
    for (int axis = 0; axis < kStepperAxes; ++axis)
        point[axis] = block.start[axis] + (block.end[axis] - block.start[axis]) * f;
    if (block.kind == BlockKind::ArcClockwise || block.kind == BlockKind::ArcAnticlockwise) {
        if (f < 1) {
            const double angle = block.start_angle + block.sweep * f;
            point[0] = block.centre_x + block.radius * std::cos(angle);
            point[1] = block.centre_y + block.radius * std::sin(angle);
        }
    }
    return point;
}

// Moves each axis at most one step toward the point; true when all are on it.
bool StepToward(const std::array<double, kStepperAxes>& point)
{
    bool there = true;
    for (int n = 0; n < kStepperAxes; ++n) {
        StepperAxis& axis = stepper_system.axes[n];
        if (!axis.configured())
            continue;
        const auto target = static_cast<int32_t>(std::lround(point[n] * axis.steps_per_mm));
        const int32_t now = axis.position_steps.load(std::memory_order_relaxed);
        if (target == now)
            continue;
        const bool forward = target > now;
        gpio_put(axis.dir_pin, forward != axis.dir_invert);
        gpio_put(axis.step_pin, true);
        step_pins_high |= 1u << n;
        axis.position_steps.store(now + (forward ? 1 : -1), std::memory_order_relaxed);
        there = there && std::abs(target - now) == 1;
    }
    return there;
}

// True when some pulse was high, and so ends in this tick.
bool EndStepPulses()
{
    const bool ended = step_pins_high != 0;
    for (int n = 0; n < kStepperAxes; ++n) {
        if (step_pins_high >> n & 1)
            gpio_put(stepper_system.axes[n].step_pin, false);
    }
    step_pins_high = 0;
    return ended;
}

bool TakeNextBlock()
{
    const int tail = gcode_buffer.tail.load(std::memory_order_acquire);
    if (tail == gcode_buffer.head.load(std::memory_order_acquire))
        return false;
    current = gcode_buffer.blocks[tail];
    gcode_buffer.tail.store((tail + 1) % gcode_buffer.capacity, std::memory_order_release);
    gcode_buffer.executed.fetch_add(1, std::memory_order_relaxed);
    switch (current.kind) {
    case BlockKind::SpindleOn:
    case BlockKind::SpindleOff:
        if (stepper_system.spindle_pin != kNoGpio) {
            const bool on = current.kind == BlockKind::SpindleOn;
            gpio_put(stepper_system.spindle_pin, on != stepper_system.spindle_invert);
            stepper_system.spindle_on = on;
        }
        return true;
    case BlockKind::Dwell: dwell_left = current.dwell_ticks; return true;
    default:
        have_current = true;
        travelled = 0;
        elapsed = 0;
        speed = current.entry;
        stepper_system.motion_active = true;
        return true;
    }
}

// The trapezoid's speed for the next tick: up with the acceleration, down so that the end is reached at its exit
// speed, never above the feed, and never so low that the move stalls short of its end.
double NextSpeed()
{
    const double a = current.accel;
    const double limit = std::sqrt(current.exit * current.exit + 2 * a * std::max(0.0, current.length - travelled));
    const double next = std::min({current.feed, speed + a * kTick, limit});
    return std::max(next, a * kTick);
}

// The next point along the path: an S-curve by its time law, which ends on the length exactly, else the trapezoid.
void Advance()
{
    elapsed += kTick;
    if (current.scurve) {
        const double next = std::min(current.length, ScurveDistanceAt(current, elapsed));
        speed = (next - travelled) / kTick;
        travelled = elapsed >= current.duration() ? current.length : next;
        return;
    }
    speed = NextSpeed();
    travelled = std::min(current.length, travelled + speed * kTick);
}

void DisableDrivers()
{
    for (const StepperAxis& axis : stepper_system.axes) {
        if (axis.enable_pin != kNoGpio)
            gpio_put(axis.enable_pin, true);
    }
    stepper_drivers_enabled = false;
}

void EnableDrivers()
{
    for (const StepperAxis& axis : stepper_system.axes) {
        if (axis.enable_pin != kNoGpio)
            gpio_put(axis.enable_pin, false);
    }
    stepper_drivers_enabled = true;
}

// Between blocks, with RUN 1: the drivers go off once the buffer has run dry, and come on again 50 us before the next
// block. False while the tick has nothing more to do.
bool StartOfBlock()
{
    if (!stepper_auto_disable_on_idle)
        return true;
    if (gcode_buffer.used() == 0) {
        if (stepper_auto_disable_seen_work && stepper_drivers_enabled)
            DisableDrivers();
        return true;
    }
    stepper_auto_disable_seen_work = true;
    if (stepper_drivers_enabled)
        return true;
    EnableDrivers();
    stepper_enable_settle_until_tick = stepper_tick_count + 5;
    return false;
}

// After a trip: nothing queued or carried survives, and the position is no longer trusted.
void SafeStateClearing()
{
    if (stepper_system.spindle_pin != kNoGpio) {
        gpio_put(stepper_system.spindle_pin, stepper_system.spindle_invert);
        stepper_system.spindle_on = false;
    }
    gcode_buffer.tail.store(gcode_buffer.head.load(std::memory_order_acquire), std::memory_order_release);
    have_current = false;
    dwell_left = 0;
    speed = 0;
    stepper_system.position_known = false;
    stepper_system.g92_offset.fill(0);
}

// True when a trip ended the tick.
bool Tripped()
{
    if (stepper_system.estop_pin != kNoGpio && !gpio_get(stepper_system.estop_pin)) {
        if (!estop_asserted)
            stepper_estop_trip_latched = true;
        estop_asserted = true;
        stepper_system.motion_active = false;
        stepper_system.homing_active = false;
        stepper_armed = false;
        if (!stepper_system.estop_keep_enabled)
            DisableDrivers();
        SafeStateClearing();
        return true;
    }
    estop_asserted = false;
    if (!stepper_armed.load(std::memory_order_relaxed) || !stepper_system.hw_limits_enabled ||
        stepper_system.homing_active)
        return false;
    uint64_t asserted = 0;
    for (const uint8_t gpio : stepper_system.limit_pins) {
        if (gpio != kNoGpio && gpio_get(gpio) == ((stepper_system.limit_active_high >> gpio & 1) != 0))
            asserted |= uint64_t{1} << gpio;
    }
    if (asserted == 0)
        return false;
    stepper_limit_trip_mask = asserted;
    stepper_limit_trip_latched = true;
    stepper_system.motion_active = false;
    stepper_armed = false;
    DisableDrivers();
    SafeStateClearing();
    return true;
}

} // namespace

void stepper_timer_isr()
{
    pwm_clear_irq(kStepperSlice);
    stepper_tick_count.fetch_add(1, std::memory_order_relaxed);
    const bool pulse_ended = EndStepPulses();
    if (Tripped())
        return;
    if (!stepper_armed.load(std::memory_order_relaxed))
        return;
    if (static_cast<int32_t>(stepper_tick_count - stepper_enable_settle_until_tick) < 0)
        return; // the drivers were just enabled
    if (dwell_left > 0) {
        --dwell_left;
        return;
    }
    if (!have_current) {
        if (!StartOfBlock())
            return;
        if (!TakeNextBlock()) {
            stepper_system.motion_active = false;
            return;
        }
        if (!have_current)
            return;
    }

    if (travelled < current.length)
        Advance();
    // A pulse lasts one tick and the next waits one more, so no axis steps faster than 50,000 times a second.
    if (pulse_ended)
        return;
    if (StepToward(PointAt(current, travelled)) && travelled >= current.length) {
        have_current = false;
        if (gcode_buffer.used() == 0)
            stepper_system.motion_active = false;
    }
}

bool StepperDwelling()
{
    return dwell_left > 0;
}

// The phase numbers are those of the reports: 1 accelerate, 2 cruise, 3 decelerate of a trapezoid, and for an S-curve
// 4 to 6 the rise (jerk, constant acceleration, jerk), 7 the cruise and 8 to 10 the fall.
int PhaseOf()
{
    if (!current.scurve) {
        if (speed >= current.feed - 1e-9)
            return 2;
        return travelled < current.length / 2 ? 1 : 3;
    }
    const ScurveSide& rise = current.rise;
    if (elapsed < rise.duration()) {
        if (elapsed < rise.t_jerk)
            return 4;
        return elapsed < rise.t_jerk + rise.t_const ? 5 : 6;
    }
    if (elapsed < rise.duration() + current.cruise_time)
        return 7;
    const double into_fall = elapsed - rise.duration() - current.cruise_time;
    const ScurveSide& fall = current.fall;
    if (into_fall < fall.t_jerk)
        return 8;
    return into_fall < fall.t_jerk + fall.t_const ? 9 : 10;
}

StepperMoveState StepperCurrentMove()
{
    if (!have_current)
        return {};
    // Steps are counted on the axis that makes the most of them.
    double steps_per_mm = 0;
    for (int n = 0; n < kStepperAxes; ++n) {
        const double share = current.length > 0 ? std::abs(current.end[n] - current.start[n]) / current.length : 0;
        steps_per_mm = std::max(steps_per_mm, share * stepper_system.axes[n].steps_per_mm);
    }
    return {true,         PhaseOf(),   travelled, current.length, speed, current.scurve ? current.peak : current.feed,
            current.exit, steps_per_mm};
}

void StepperDropCurrentMove()
{
    have_current = false;
    dwell_left = 0;
    travelled = 0;
    speed = 0;
    stepper_system.motion_active = false;
}

void StepperStartTimer()
{
    if constexpr (!kEdition.is_rp2350)
        return; // the RP2040 builds carry no motion controller, and have no slice 10
    pwm_set_counter(kStepperSlice, 0);
    pwm_set_both_levels(kStepperSlice, 0, 0);
    pwm_set_wrap(kStepperSlice, static_cast<uint16_t>(clock_get_hz(clk_sys) / kStepTickHz - 1));
    pwm_set_clkdiv(kStepperSlice, 1);
    pwm_clear_irq(kStepperSlice);
    irq_set_exclusive_handler(PWM_IRQ_WRAP_1, stepper_timer_isr);
    irq_set_enabled(PWM_IRQ_WRAP_1, true);
    pwm_set_irq_enabled(1, kStepperSlice, true);
    pwm_set_enabled(kStepperSlice, true);
}

void StepperStopTimer()
{
    if constexpr (!kEdition.is_rp2350)
        return;
    pwm_set_enabled(kStepperSlice, false);
    pwm_set_irq_enabled(1, kStepperSlice, false);
    irq_set_enabled(PWM_IRQ_WRAP_1, false);
}

} // namespace fw
