// STEPPER: the motion controller's set-up, its lifecycle and the hooks the interpreter calls.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <type_traits>

#include "firmware/devices/pins/counting.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_io.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/devices/pwm/slices.h"
#include "firmware/devices/steppers/machine.h"
#include "firmware/devices/steppers/steppers.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/subcommands.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/statement_calls.h"

namespace fw {

// Turns each STEPPER subcommand into changes to one machine record, and holds that record together
// with the block buffer and the planner's position. `cmd_stepper` reports trips the step interrupt
// has latched, then finds a handler in `kForms`; the handler reads its arguments, refuses bad ones
// through `StepperError`, and writes the record. The step interrupt reads the same record and
// buffer, so writes that must not be seen half done run inside `WithInterruptsHeld`. INIT starts
// the timer, AXIS assigns pins, POSITION or homing makes the position known, and RUN arms the
// machine; blocks are taken from the buffer only while it is armed.
StepperSystem stepper_system;
BlockBuffer gcode_buffer;
bool stepper_initialized = false;
std::atomic<bool> stepper_armed = false;
bool stepper_scurve_enable = false;
// `calculate_default_jerk` fills this in only while it is 0, so the first default, or a value
// given with JERK, stays in force when later axes are added.
double stepper_jerk_limit_mm_s3 = 0;
double stepper_arc_tolerance_mm = 0.5;
double stepper_arc_max_angle_rad = 0.02;
int stepper_arc_segment_cap = 128;
std::atomic<uint32_t> stepper_tick_count = 0;
std::atomic<bool> stepper_drivers_enabled = false;
std::atomic<bool> stepper_auto_disable_on_idle = false;
std::atomic<bool> stepper_auto_disable_seen_work = false;
std::atomic<uint32_t> stepper_enable_settle_until_tick = 0;
// Holds work coordinates, which are the machine position plus the G92 offset. Code that discards
// queued moves or changes the step count or scale has to call `planner_sync_to_physical`, or the
// next move would start from a point the machine never reached.
std::array<double, kStepperAxes> planner = {};

namespace {

std::array<Block, kMaxBlocks> block_store;

// A letter's place in this string is its index into `stepper_system.axes`, so parsing and printing
// both depend on the order.
constexpr const char* kAxisNames = "XYZA";

// Runs `work` with interrupts held off. Begun and ended in one place rather than by a guard object, whose destructor
// a long jump would skip.
template <typename Work>
auto WithInterruptsHeld(Work work)
{
    // The earlier interrupt state is put back rather than interrupts simply being switched on, so
    // a call made with them already off leaves them off. `work` must not raise an error, because
    // the long jump out would skip the restore; handlers therefore parse and check their arguments
    // before they come here.
    const uint32_t status = save_and_disable_interrupts();
    // A void result cannot be kept in a variable, so work that returns nothing needs a branch of
    // its own.
    if constexpr (std::is_void_v<decltype(work())>) {
        work();
        restore_interrupts(status);
    } else {
        const auto result = work();
        restore_interrupts(status);
        return result;
    }
}

void RequireInit()
{
    if (!stepper_initialized)
        StepperError("Stepper not initialized");
}

// An axis letter standing alone, any case, from `letters`; -1 when it is none of them.
int AxisOf(Text text, const char* letters)
{
    while (*text == ' ')
        ++text;
    const int letter = std::toupper(*text);
    Text behind = text + 1;
    while (*behind == ' ')
        ++behind;
    // The zero test is needed because `strchr` also finds the terminating zero of a string. The
    // test of what follows makes the letter stand alone: "x ," is accepted as X, while "XY" is
    // refused.
    if (letter == 0 || (*behind != 0 && *behind != ','))
        return -1;
    const char* found = std::strchr(letters, letter);
    // `letters` only decides what is allowed. The index comes from `kAxisNames`, so it stays right
    // when a caller passes a shorter set.
    return found ? static_cast<int>(std::strchr(kAxisNames, letter) - kAxisNames) : -1;
}

int AxisArgument(Text text, const char* letters, const char* message)
{
    const int axis = AxisOf(text, letters);
    if (axis < 0)
        StepperError(message);
    return axis;
}

constexpr const char* kAnyAxis = "Axis must be X, Y, Z, or A";

// A pin argument as a GP number; a lone 0 gives kNoGpio where that is allowed.
uint8_t PinArgument(Text text, bool zero_is_none)
{
    while (*text == ' ')
        ++text;
    // This looks at the text before anything is evaluated, so a literal 0 means no pin, while an
    // expression such as 1-1 goes on to `getpinarg` like any other pin.
    if (zero_is_none && text[0] == '0' && (text[1] == 0 || text[1] == ' '))
        return kNoGpio;
    const int pin = getpinarg(text);
    CheckPin(pin, kAcceptDs18b20);
    return static_cast<uint8_t>(GpioOf(pin));
}

// Works from the pins in the record, so it has to run before `ResetMachineRecord` wipes them;
// `stepper_close_subsystem` keeps to that order.
void ForEachMachinePin(void (*visit)(unsigned gpio))
{
    for (const StepperAxis& axis : stepper_system.axes) {
        for (const uint32_t gpio : {axis.step_pin, axis.dir_pin, axis.enable_pin}) {
            if (gpio != kNoGpio)
                visit(gpio);
        }
    }
    for (const uint8_t gpio : stepper_system.limit_pins) {
        if (gpio != kNoGpio)
            visit(gpio);
    }
    for (const uint8_t gpio : {stepper_system.spindle_pin, stepper_system.estop_pin}) {
        if (gpio != kNoGpio)
            visit(gpio);
    }
}

// `own_axis` is left out of the comparison so that an axis can be set up again on its own pins;
// SPINDLE passes -1 and is compared with all four axes. The spindle pin is not looked at here, so
// callers compare it themselves.
bool stepper_pin_conflicts_with_other_machine_io(uint32_t gpio, int own_axis)
{
    if (gpio == kNoGpio)
        return false;
    for (int n = 0; n < kStepperAxes; ++n) {
        const StepperAxis& axis = stepper_system.axes[n];
        if (n != own_axis && (axis.step_pin == gpio || axis.dir_pin == gpio || axis.enable_pin == gpio))
            return true;
    }
    for (const uint8_t limit : stepper_system.limit_pins) {
        if (limit == gpio)
            return true;
    }
    return stepper_system.estop_pin == gpio;
}

// A pin of AXIS against the machine's other pins: `role` is "step", "dir" or "enable".
void CheckAxisPin(uint8_t gpio, int axis, const char* role)
{
    // Clashes among the step, dir and enable pins of the same axis are not found here, since that
    // axis is skipped; `Axis` compares those directly.
    char message[80];
    if (stepper_pin_conflicts_with_other_machine_io(gpio, axis)) {
        std::snprintf(message, sizeof message, "Axis %s pin conflicts with existing stepper IO pin", role);
        StepperError(message);
    }
    if (gpio != kNoGpio && gpio == stepper_system.spindle_pin) {
        std::snprintf(message, sizeof message, "Axis %s pin conflicts with spindle pin", role);
        StepperError(message);
    }
}

// Millimetres as whole steps, truncated, and held inside what the step counters can hold.
int32_t WholeSteps(double steps)
{
    // Converting a double outside the range of int32_t is undefined, so the clamp comes before the
    // cast. The bounds stop one short of INT32_MIN and INT32_MAX, because those two values mark a
    // soft limit that is not set. For example -10.7 becomes -10, and -1e12 becomes -2,147,483,647,
    // which still counts as a limit.
    return static_cast<int32_t>(std::clamp(std::trunc(steps), -2'147'483'647.0, 2'147'483'646.0));
}

// Changes the record and no hardware. A caller that wants the pins released must do so first,
// while their numbers are still here.
void stepper_axis_init(StepperAxis& axis)
{
    axis.step_pin = axis.dir_pin = axis.enable_pin = kNoGpio;
    axis.steps_per_mm = 200;
    axis.max_velocity = 100;
    axis.max_accel = 500;
    axis.home_backoff_mm = 3;
    axis.position_steps = 0;
    axis.dir_invert = false;
    axis.soft_min_steps = INT32_MIN;
    axis.soft_max_steps = INT32_MAX;
}

void stepper_warn_if_velocity_unreachable(int n)
{
    const StepperAxis& axis = stepper_system.axes[n];
    // A pulse is high for one tick and low for the next, which halves the 100,000 ticks a second.
    // At 200 steps/mm, a maximum of 300 mm/s would need 60,000 steps a second, so the warning
    // names 50,000 / 200 * 60 = 15,000 mm/min. The stored maximum is not changed.
    if (static_cast<double>(axis.steps_per_mm) * axis.max_velocity > 50'000)
        KXPrintf("Warning: %c axis max speed limited to %.1f %s by the %dkHz step-rate cap\r\n", kAxisNames[n],
                 50'000 / axis.steps_per_mm * 60.0, n == 3 ? "deg/min" : "mm/min", 50);
}

// The values that AXIS and TUNE share, each checked only when given, from argument `first` on.
struct AxisValues {
    // An empty optional means the argument was left out. AXIS then falls back to the default, and
    // TUNE leaves the axis as it was.
    std::optional<bool> invert;
    std::optional<double> steps_per_mm, max_velocity, max_accel, backoff;

    // `first` is where the shared run of five arguments begins: 4 for AXIS, after the pins, and 1
    // for TUNE, after the axis letter.
    AxisValues(const Arguments& args, int first)
    {
        const auto given = [&](int n) { return args.size() > n && args.Has(n); };
        if (given(first))
            invert = args.Int(first, 0, 1) == 1;
        if (given(first + 1))
            steps_per_mm = Positive(args.Number(first + 1), "Steps per mm must be > 0");
        // Given in mm/min but stored in mm/s, so 6000 is kept as 100.
        if (given(first + 2))
            max_velocity = Positive(args.Number(first + 2), "Max velocity must be > 0") / 60;
        if (given(first + 3))
            max_accel = Positive(args.Number(first + 3), "Max acceleration must be > 0");
        if (given(first + 4))
            backoff = Positive(args.Number(first + 4), "Homing backoff distance must be > 0");
    }

    // Each optional is tested for being present, not for its value, so a `dir_invert` of 0 counts
    // as something to tune.
    bool any() const { return invert || steps_per_mm || max_velocity || max_accel || backoff; }

    static double Positive(double value, const char* message)
    {
        // Written as a negated comparison so that a NaN is refused too.
        if (!(value > 0))
            StepperError(message);
        return value;
    }
};

// The flag is set even when no axis has an enable pin. The step interrupt reads it to decide
// whether the drivers must be switched on before a block, so pins and flag have to change
// together.
void SetEnablePins(bool enabled)
{
    for (const StepperAxis& axis : stepper_system.axes) {
        if (axis.enable_pin != kNoGpio)
            gpio_put(axis.enable_pin, !enabled); // active low
    }
    stepper_drivers_enabled = enabled;
}

// The input is pulled up, so low means pressed. This is the level at this moment, unlike
// `stepper_estop_trip_latched`, which remembers a press.
bool EstopAsserted()
{
    return stepper_system.estop_pin != kNoGpio && !gpio_get(stepper_system.estop_pin);
}

// Leaves the machine disarmed with nothing queued or under way. Interrupts stay off throughout,
// since a tick in between could take a block while head and tail are being reset. The planner
// still points at the end of the dropped moves, which is why ESTOP and RECOVER go on to
// synchronise it.
void ClearMotion()
{
    WithInterruptsHeld([&] {
        StepperDropCurrentMove();
        stepper_system.homing_active = false;
        gcode_buffer_init();
        stepper_armed = false;
    });
}

// Does not hold interrupts off, so it may run only while the step timer is stopped: INIT calls it
// before starting the timer, and closing calls it after stopping it. `estop_keep_enabled` is not
// touched, and INIT sets it separately.
void ResetMachineRecord()
{
    for (StepperAxis& axis : stepper_system.axes)
        stepper_axis_init(axis);
    stepper_system.motion_active = false;
    stepper_system.limit_pins.fill(kNoGpio);
    stepper_system.limit_mask = 0;
    stepper_system.limit_active_high = 0;
    stepper_system.hw_limits_enabled = false;
    stepper_system.homing_active = false;
    stepper_system.g92_offset.fill(0);
    stepper_system.position_known = false;
    stepper_system.spindle_pin = kNoGpio;
    stepper_system.spindle_invert = false;
    stepper_system.spindle_on = false;
    stepper_system.estop_pin = kNoGpio;
}

// INIT [arc_tolerance] [, buffer_size] [, estop_pin] [, estop_keep_enabled]
void Init(Text text)
{
    constexpr const char* kSyntax =
        "Syntax: STEPPER INIT [arc_tolerance] [,buffer_size] [,estop_pin] [,estop_keep_enabled]";
    if (stepper_initialized)
        StepperError("Stepper already initialized");
    const Arguments args(text, 7);
    // The item count includes the commas, so 1, 3, 5 and 7 stand for one to four values.
    if (args.items() != 0 && args.items() != 1 && args.items() != 3 && args.items() != 5 && args.items() != 7)
        StepperError(kSyntax);
    double tolerance = 0.5;
    int buffer_size = 32;
    bool have_tolerance = false, have_size = false;
    for (int n = 0; n < std::min(args.size(), 2); ++n) {
        if (!args.Has(n))
            continue;
        const double value = args.Number(n);
        // The first two arguments are told apart by value, not by place: a fraction between 0 and
        // 1 is the tolerance, and a whole number from 16 up is the buffer size. `INIT 64, 0.1`
        // therefore means the same as `INIT 0.1, 64`. The two flags refuse a second value of the
        // same kind, and 5 fits neither and is a syntax error.
        if (value > 0 && value < 1 && !have_tolerance) {
            tolerance = value;
            have_tolerance = true;
        } else if (value >= 16 && value <= kMaxBlocks && value == std::floor(value) && !have_size) {
            buffer_size = static_cast<int>(value);
            have_size = true;
        } else {
            StepperError(kSyntax);
        }
    }
    uint8_t estop = kNoGpio;
    if (args.size() > 2 && args.Has(2)) {
        estop = PinArgument(args[2], true);
        // Zero is let through by `PinArgument` so that it can be refused here with a message of
        // its own.
        if (estop == kNoGpio)
            StepperError("E-STOP pin cannot be 0");
    }
    bool keep_enabled = false;
    if (args.size() > 3 && args.Has(3)) {
        const int64_t keep = args.Int(3);
        if (keep != 0 && keep != 1)
            StepperError("estop_keep_enabled must be 0 or 1");
        keep_enabled = keep == 1;
    }
    stepper_arc_max_angle_rad = 0.02;
    stepper_arc_segment_cap = 128;
    stepper_arc_tolerance_mm = tolerance;
    // These conflicts are checked before the record is reset, a pin is configured or the timer
    // starts, so a refused INIT leaves those alone.
    if (PinIs(kFastCounterPin, PinMode::FastFrequency))
        StepperError("Stepper incompatible with FAST TIMER");
    if (Option.AUDIO_SLICE == kStepperSlice || BacklightSlice == kStepperSlice || CameraSlice == kStepperSlice ||
        SliceInUse(kStepperSlice))
        StepperError("Stepper timer slice in use");

    // Clears all axes, so STEPPER AXIS has to come after INIT.
    ResetMachineRecord();
    if (estop != kNoGpio) {
        stepper_system.estop_pin = estop;
        // The pull-up holds the input high while the switch is open, which matches the tests that
        // take low as pressed.
        ExtCfg(PINMAP[estop], PinMode::DigitalIn, static_cast<int>(PinOp::PullUp));
    }
    stepper_system.estop_keep_enabled = keep_enabled;
    gcode_buffer.blocks = block_store.data();
    gcode_buffer.capacity = buffer_size + 1; // one slot stays empty to tell full from empty
    gcode_buffer_init();
    // The timer starts with the machine disarmed, so ticks take no blocks until RUN. They do check
    // the emergency stop from the first one, because that test comes before the armed test.
    stepper_armed = false;
    stepper_drivers_enabled = false;
    stepper_auto_disable_on_idle = false;
    // The interrupt reads the record and the buffer from its first tick, so both must be complete
    // by now.
    StepperStartTimer();
    stepper_initialized = true;
    stepper_tick_count = 0;
    if (estop != kNoGpio)
        ExtCfg(PINMAP[estop], kReservedForFunction);
    KXPrintString("Stepper initialized - 100KHz timer active\r\n");
    KXPrintString("Warning: Soft limits not configured. Use STEPPER LIMITS to set working area.\r\n");
}

void Close(Text)
{
    RequireInit();
    stepper_close_subsystem();
}

void Estop(Text)
{
    RequireInit();
    // Motion ends before the drivers go off. In the other order the interrupt could go on counting
    // steps that the motors no longer make, and the recorded position would drift from the real
    // one. `position_known` is not changed here, unlike after a trip of the emergency stop pin.
    ClearMotion();
    SetEnablePins(false);
    stepper_spindle_set(false);
    planner_sync_to_physical();
    KXPrintString("Emergency stop - motion halted, buffer cleared, drivers disabled\r\n");
    KXPrintString("Use STEPPER RUN to arm\r\n");
}

// Differs from ESTOP in leaving the enable pins alone, so drivers that are on keep holding their
// axes.
void Recover(Text)
{
    RequireInit();
    stepper_spindle_set(false);
    ClearMotion();
    planner_sync_to_physical();
    KXPrintString("Stepper recovered - disarmed, buffer cleared\r\n");
}

// AXIS axis, step, dir [, enable [, dir_invert [, steps_per_mm [, max_velocity [, max_accel [, home_backoff]]]]]]
void Axis(Text text)
{
    const Arguments args(text, 9);
    if (args.size() < 3)
        StepperError("Syntax");
    if (stepper_armed)
        StepperError("Cannot configure axis while armed");
    const int n = AxisArgument(args[0], "XYZA", kAnyAxis);
    StepperAxis& axis = stepper_system.axes[n];

    // The axis starts again from its defaults; its old pins go back to the board.
    for (const uint32_t old : {axis.step_pin, axis.dir_pin, axis.enable_pin}) {
        if (old != kNoGpio)
            ExtCfg(PINMAP[old], PinMode::Off);
    }
    // From here until the pins are recorded further down, the axis counts as unconfigured. An
    // error in one of the arguments between leaves it that way.
    WithInterruptsHeld([&] { stepper_axis_init(axis); });
    const uint8_t step = PinArgument(args[1], false);
    CheckAxisPin(step, n, "step");
    const uint8_t dir = PinArgument(args[2], false);
    // `CheckAxisPin` skips the axis being set up, so its own pins are compared with each other
    // here, and again for the enable pin.
    if (dir == step)
        StepperError("Axis dir pin conflicts with step pin");
    CheckAxisPin(dir, n, "dir");
    for (const uint8_t gpio : {step, dir}) {
        CheckPinIsFree(PINMAP[gpio]);
        ExtCfg(PINMAP[gpio], PinMode::DigitalOut);
        gpio_put(gpio, false);
    }
    uint8_t enable = kNoGpio;
    if (args.size() > 3 && args.Has(3)) {
        enable = PinArgument(args[3], true);
        if (enable != kNoGpio && (enable == step || enable == dir))
            StepperError("Axis enable pin conflicts with step/dir pin");
        CheckAxisPin(enable, n, "enable");
        if (enable != kNoGpio) {
            CheckPinIsFree(PINMAP[enable]);
            ExtCfg(PINMAP[enable], PinMode::DigitalOut);
            gpio_put(enable, true); // the driver off until RUN
        }
    }
    // Parsed outside the block that holds interrupts off, because a bad value raises an error.
    const AxisValues values(args, 4);
    // A step pin is what makes an axis configured, so it is published together with its direction
    // pin and scale. The values left out fall back to the defaults that `stepper_axis_init` has
    // just written.
    WithInterruptsHeld([&] {
        axis.step_pin = step;
        axis.dir_pin = dir;
        axis.enable_pin = enable;
        axis.dir_invert = values.invert.value_or(false);
        axis.steps_per_mm = static_cast<float>(values.steps_per_mm.value_or(axis.steps_per_mm));
        axis.max_velocity = static_cast<float>(values.max_velocity.value_or(axis.max_velocity));
        axis.max_accel = static_cast<float>(values.max_accel.value_or(axis.max_accel));
        axis.home_backoff_mm = static_cast<float>(values.backoff.value_or(axis.home_backoff_mm));
    });
    // This is the level `StepToward` writes for a backward step, where `forward` is false: low
    // normally, high when inverted.
    gpio_put(dir, axis.dir_invert);
    // Has to follow the recording of the pins, as unconfigured axes are not counted. With the
    // defaults of 500 mm/s² and 200 steps/mm, ten times the acceleration is 5,000, and the lower
    // bound of 1e10 / 200,000 raises that to 50,000 mm/s³.
    calculate_default_jerk();
    for (const uint8_t gpio : {step, dir, enable}) {
        if (gpio != kNoGpio)
            ExtCfg(PINMAP[gpio], kReservedForFunction);
    }
    stepper_warn_if_velocity_unreachable(n);
}

// The conditions cover different states: a dwell is no current move, and blocks can wait in the
// buffer while the machine is disarmed. They are read in one hold because a tick between two tests
// could take the last block out of the buffer, so that the motion test came too early and the
// buffer test too late.
bool MachineBusy()
{
    return WithInterruptsHeld([&] {
        return stepper_system.motion_active || StepperCurrentMove().active || StepperDwelling() ||
               gcode_buffer.used() > 0;
    });
}

// TUNE axis [, dir_invert] [, steps_per_mm] [, max_velocity] [, max_accel] [, home_backoff_mm]
void Tune(Text text)
{
    RequireInit();
    // Queued blocks are in millimetres and the interrupt multiplies them by `steps_per_mm` on each
    // tick. A new scale during a move would shift its target at once: 10 mm is step 2,000 at 200
    // steps/mm but step 4,000 at 400.
    if (MachineBusy())
        StepperError("Cannot tune while motion active or G-code queued");
    const Arguments args(text, 6);
    if (args.size() < 1 || !args.Has(0))
        StepperError("Syntax: STEPPER TUNE axis [,dir_invert] [,steps_per_mm] [,max_velocity] [,max_accel] "
                     "[,home_backoff_mm]");
    const int n = AxisArgument(args[0], "XYZA", kAnyAxis);
    StepperAxis& axis = stepper_system.axes[n];
    if (!axis.configured())
        StepperError("Axis not configured - use STEPPER AXIS first");
    const AxisValues values(args, 1);
    if (!values.any())
        StepperError("Nothing to tune");
    const double old_steps = axis.steps_per_mm;
    // Compared as floats because that is how the value is stored. A double such as 200.1 differs
    // from its float, so without the cast giving the same value again would look like a change and
    // cost the known position.
    const bool rescaled = values.steps_per_mm && static_cast<float>(*values.steps_per_mm) != axis.steps_per_mm;
    WithInterruptsHeld([&] {
        if (values.invert)
            axis.dir_invert = *values.invert;
        if (values.steps_per_mm)
            axis.steps_per_mm = static_cast<float>(*values.steps_per_mm);
        if (values.max_velocity)
            axis.max_velocity = static_cast<float>(*values.max_velocity);
        if (values.max_accel)
            axis.max_accel = static_cast<float>(*values.max_accel);
        if (values.backoff)
            axis.home_backoff_mm = static_cast<float>(*values.backoff);
        // Soft limits are kept in steps, so they are scaled to stay at the same millimetres:
        // -20,000 steps at 200 steps/mm become -40,000 at 400, both -100 mm. Unset limits keep
        // their marker values. The step count is not scaled, so it now stands for another
        // position, and RUN refuses until the position is set again.
        if (rescaled) {
            const double scale = axis.steps_per_mm / old_steps;
            if (axis.soft_min_steps != INT32_MIN)
                axis.soft_min_steps = WholeSteps(axis.soft_min_steps * scale);
            if (axis.soft_max_steps != INT32_MAX)
                axis.soft_max_steps = WholeSteps(axis.soft_max_steps * scale);
            stepper_system.position_known = false;
        }
    });
    calculate_default_jerk();
    double lowest = 0, highest = 0;
    // The bounds move with the scale, so a jerk accepted earlier may now lie outside them. Going
    // from 200 to 100 steps/mm raises the lowest from 50,000 to 100,000 mm/s³, and a jerk of
    // 50,000 follows it up.
    if (stepper_jerk_limit_mm_s3 > 0 && StepperJerkBounds(lowest, highest))
        stepper_jerk_limit_mm_s3 = std::clamp(stepper_jerk_limit_mm_s3, lowest, highest);
    planner_sync_to_physical();
    KXPrintf("%c axis tuned: %.3f steps/mm, %.1f mm/min max, %.1f mm/s^2 accel%s\r\n", kAxisNames[n], axis.steps_per_mm,
             axis.max_velocity * 60.0, axis.max_accel, axis.dir_invert ? ", inverted" : "");
    stepper_warn_if_velocity_unreachable(n);
    if (rescaled)
        KXPrintString("steps/mm changed - machine position invalidated. Re-home (G28) or use STEPPER POSITION.\r\n");
}

// JERK mm/s³
void Jerk(Text text)
{
    RequireInit();
    const Arguments args(text, 8);
    if (args.size() != 1 || !args.Has(0))
        StepperError("Syntax");
    const double jerk = args.Number(0);
    if (!(jerk > 0))
        StepperError("Jerk must be > 0");
    double lowest = 0, highest = 0;
    // The bounds come from the configured axis with the most steps per mm, so at least one axis is
    // needed. At 200 steps/mm they are 50,000 and 50,000,000 mm/s³. A value outside is refused
    // here, where TUNE would pull it inside.
    if (!StepperJerkBounds(lowest, highest))
        StepperError("No axes configured");
    if (jerk < lowest)
        StepperError("Jerk too low for configured steps/mm");
    if (jerk > highest)
        StepperError("Jerk too high for configured steps/mm");
    // A block carries the jerk it was planned with, so queued moves keep the old one, except the
    // last if the next move blends into it and its profile is computed again.
    stepper_jerk_limit_mm_s3 = jerk;
}

// ARC, or ARC tolerance [, angle_deg [, max_segments]]
void Arc(Text text)
{
    RequireInit();
    constexpr double kDegrees = 57.295776;
    if (*SkipSpaces(text) == 0) {
        KXPrintf("Arc tolerance %.3f mm, angular step %.2f deg, max segments %u\r\n", stepper_arc_tolerance_mm,
                 stepper_arc_max_angle_rad * kDegrees, static_cast<unsigned>(stepper_arc_segment_cap));
        return;
    }
    const Arguments args(text, 8);
    if (args.size() < 1 || args.size() > 3 || !args.Has(0))
        StepperError("Syntax: STEPPER ARC tolerance[,angle_deg][,max_segments]");
    const double tolerance = args.Number(0);
    if (!(tolerance > 0))
        StepperError("Arc tolerance must be > 0");
    // The user works in degrees and the record in radians. An angle left out keeps the present
    // one, so the default of 0.02 rad is reported as 1.15 degrees.
    double angle = stepper_arc_max_angle_rad * kDegrees;
    if (args.size() > 1 && args.Has(1)) {
        angle = args.Number(1);
        if (!(angle > 0))
            StepperError("Angle must be > 0");
        angle = std::min(angle, 180.0);
    }
    const auto segments =
        static_cast<int>(args.size() > 2 && args.Has(2) ? args.Int(2, 4, 512) : stepper_arc_segment_cap);
    // Stored only after the three values have passed their checks, so an error in a later argument
    // leaves the earlier settings in force.
    stepper_arc_tolerance_mm = tolerance;
    stepper_arc_max_angle_rad = angle * 0.017453292;
    stepper_arc_segment_cap = segments;
    KXPrintf("Arc settings: %.3f mm tol, %.2f deg max step, %u seg cap\r\n", tolerance, angle,
             static_cast<unsigned>(segments));
}

// RESET: the axes and the machine's outputs back to their defaults. The limit switches stay, and no pin is released.
void Reset(Text)
{
    // Must come first: once `spindle_pin` is cleared below, `stepper_spindle_set` does nothing and
    // the output would stay as it was.
    stepper_spindle_set(false);
    WithInterruptsHeld([&] {
        StepperDropCurrentMove();
        for (StepperAxis& axis : stepper_system.axes)
            stepper_axis_init(axis);
        stepper_estop_trip_latched = false;
        stepper_system.motion_active = false;
        stepper_system.spindle_pin = kNoGpio;
        stepper_system.spindle_invert = false;
        stepper_system.spindle_on = false;
        stepper_system.estop_pin = kNoGpio;
    });
}

void Scurve(Text text)
{
    RequireInit();
    const Arguments args(text, 8);
    if (args.size() != 1 || !args.Has(0))
        StepperError("Syntax");
    // Read while a block is planned. Blocks already profiled carry their own `scurve` flag, which
    // the interrupt goes by.
    stepper_scurve_enable = args.Int(0, 0, 1) == 1;
}

// LIMITS axis, min_mm, max_mm
void Limits(Text text)
{
    RequireInit();
    const Arguments args(text, 3);
    if (args.size() < 3)
        StepperError("Syntax: STEPPER LIMITS axis, min_mm, max_mm");
    const int n = AxisArgument(args[0], "XYZ", "Axis must be X, Y, or Z");
    StepperAxis& axis = stepper_system.axes[n];
    if (!axis.configured())
        StepperError("Axis not configured");
    const double low = args.Number(1);
    const double high = args.Number(2);
    if (!(low < high))
        StepperError("Min must be less than max");
    // Stored in steps, the unit of the position counters, which is why TUNE has to rescale them.
    // At 200 steps/mm, 0 to 300 mm becomes 0 to 60,000 steps.
    axis.soft_min_steps = WholeSteps(low * axis.steps_per_mm);
    axis.soft_max_steps = WholeSteps(high * axis.steps_per_mm);
    KXPrintf("%c axis limits: %.3f to %.3f mm (%ld to %ld steps)\r\n", kAxisNames[n], low, high,
             static_cast<long>(axis.soft_min_steps), static_cast<long>(axis.soft_max_steps));
}

// SPINDLE pin [, invert]; pin 0 removes it
void Spindle(Text text)
{
    RequireInit();
    const Arguments args(text, 8);
    if (args.size() < 1 || args.size() > 2 || !args.Has(0))
        StepperError("Syntax: STEPPER SPINDLE pin [,invert]");
    const uint8_t gpio = PinArgument(args[0], true);
    // Naming the present spindle pin again is allowed, so that its polarity can be changed.
    if (gpio != kNoGpio && gpio != stepper_system.spindle_pin && stepper_pin_conflicts_with_other_machine_io(gpio, -1))
        StepperError("Spindle pin conflicts with existing stepper IO pin");
    const bool invert = args.size() > 1 && args.Has(1) && args.Int(1, 0, 1) == 1;
    // The old spindle is switched off with its old polarity before `spindle_invert` is
    // overwritten. With the new polarity, "off" could drive the old output to its "on" level.
    if (stepper_system.spindle_pin != kNoGpio) {
        stepper_spindle_set(false);
        if (stepper_system.spindle_pin != gpio)
            ExtCfg(PINMAP[stepper_system.spindle_pin], PinMode::Off);
        stepper_system.spindle_pin = kNoGpio;
    }
    if (gpio == kNoGpio)
        return;
    if (!PinIs(PINMAP[gpio], PinMode::DigitalOut)) {
        CheckPinIsFree(PINMAP[gpio]);
        ExtCfg(PINMAP[gpio], PinMode::DigitalOut);
    }
    stepper_system.spindle_invert = invert;
    stepper_system.spindle_pin = gpio;
    stepper_system.spindle_on = false;
    // Drives the pin to the off level of the new polarity: high when inverted, low otherwise.
    stepper_spindle_set(false);
    ExtCfg(PINMAP[gpio], kReservedForFunction);
}

// POSITION HOME, or POSITION axis, mm. The G92 offsets stay as they are, but for HOME.
void Position(Text text)
{
    if (stepper_armed && (stepper_system.motion_active || gcode_buffer.used() > 0))
        StepperError("Cannot set position while moving");
    if (const Text rest = checkstring(text, "HOME")) {
        if (*SkipSpaces(rest) != 0)
            StepperError("Syntax");
        // Clearing the counters and the offsets together makes the machine and the work position
        // both 0.
        WithInterruptsHeld([&] {
            for (int n = 0; n < kStepperAxes; ++n) {
                stepper_system.axes[n].position_steps = 0;
                stepper_system.g92_offset[n] = 0;
            }
        });
    } else {
        const Arguments args(text, 8);
        if (args.size() != 2 || !args.Has(0) || !args.Has(1))
            StepperError("Syntax");
        const int n = AxisArgument(args[0], "XYZA", kAnyAxis);
        StepperAxis& axis = stepper_system.axes[n];
        if (!axis.configured())
            StepperError("Axis not configured");
        const double mm = args.Number(1);
        // At 200 steps/mm, 12.5 mm sets the counter to 2,500. No motor moves; the present place is
        // given a new number.
        WithInterruptsHeld([&] { axis.position_steps = WholeSteps(mm * axis.steps_per_mm); });
    }
    // One flag serves the whole machine, so naming the position of a single axis is enough to
    // satisfy RUN.
    stepper_system.position_known = true;
    planner_sync_to_physical();
}

// Passes on the program text as it stands, marked as tokenised, whereas GS evaluates a string
// first and passes plain characters.
void GcodeText(Text text)
{
    const auto* characters = reinterpret_cast<const char*>(text);
    stepper_parse_gcode_command(characters, static_cast<int>(std::strlen(characters)), true);
}

void GcodeString(Text text)
{
    const Arguments args(text, 1, 1);
    const std::string_view line = args.String(0);
    // A string view need not end in a zero, so the line is copied and terminated. Characters
    // beyond the 255th are dropped.
    char copy[256];
    const size_t length = std::min(line.size(), sizeof copy - 1);
    std::memcpy(copy, line.data(), length);
    copy[length] = 0;
    stepper_parse_gcode_command(copy, static_cast<int>(length), false);
}

void Clear(Text)
{
    RequireInit();
    if (stepper_system.motion_active)
        StepperError("Cannot clear buffer while motion active");
    WithInterruptsHeld([&] { gcode_buffer_init(); });
    planner_sync_to_physical();
}

// RUN [auto_disable]
void Run(Text text)
{
    RequireInit();
    const Arguments args(text, 1);
    // Without an argument the setting from the last RUN stays.
    bool auto_disable = stepper_auto_disable_on_idle;
    if (args.Has(0)) {
        auto_disable = args.Int(0, 0, 1) == 1;
    }
    if (EstopAsserted())
        StepperError("E-STOP active - clear E-STOP and re-home");
    if (!stepper_system.position_known)
        StepperError("Machine position unknown - use STEPPER POSITION or G28 homing first");
    if (stepper_system.hw_limits_enabled && StepperLimitAsserted())
        StepperError("Limit switch active - clear switch and re-home (G28)");
    // A second RUN changes the idle setting and nothing else, so a machine in motion is not
    // disturbed.
    if (stepper_armed) {
        stepper_auto_disable_on_idle = auto_disable;
        KXPrintString("Already armed\r\n");
        return;
    }
    WithInterruptsHeld([&] {
        stepper_auto_disable_on_idle = auto_disable;
        SetEnablePins(true);
        stepper_enable_settle_until_tick = stepper_tick_count + 5; // 50 us before the first step
        // Keeps the drivers on after arming with an empty buffer. The interrupt switches them off
        // on idle only once it has seen a block waiting.
        stepper_auto_disable_seen_work = false;
        // Set last, after the enable pins and the settling tick that the interrupt checks before
        // it takes a block.
        stepper_armed = true;
    });
    KXPrintString("Stepper armed - executing buffered commands\r\n");
}

const char* YesNo(bool yes)
{
    return yes ? "YES" : "NO";
}

const char* OnOff(bool on)
{
    return on ? "ON" : "OFF";
}

void PrintBufferLine()
{
    // One slot of the ring stays empty, so the usable size is one less than the capacity: a buffer
    // of 32 has a capacity of 33 and shows as 32.
    KXPrintf("Buffer: %d/%d blocks, executed: %lu\r\n", gcode_buffer.used(), gcode_buffer.capacity - 1,
             static_cast<unsigned long>(gcode_buffer.executed));
}

void PrintStatus()
{
    KXPrintf("Armed: %s, Motion: %s\r\n", YesNo(stepper_armed), stepper_system.motion_active ? "ACTIVE" : "IDLE");
    KXPrintf("Auto-disable on idle: %s\r\n", OnOff(stepper_auto_disable_on_idle));
    KXPrintf("S-curve: %s, Jerk: %.1f mm/s^3\r\n", OnOff(stepper_scurve_enable), stepper_jerk_limit_mm_s3);
    PrintBufferLine();
    KXPrintf("Position known: %s\r\n", YesNo(stepper_system.position_known));
    KXPrintf("Planner: X=%.3f Y=%.3f Z=%.3f A=%.3f\r\n", planner[0], planner[1], planner[2], planner[3]);
    const auto& offset = stepper_system.g92_offset;
    KXPrintf("G92 offsets: X=%.3f Y=%.3f Z=%.3f A=%.3f\r\n", offset[0], offset[1], offset[2], offset[3]);
    // The masks have 64 bits, one per GPIO, and are printed as two 32-bit halves with the upper
    // first. GPIO 40 shows as 0x0000010000000000.
    const uint64_t mask = stepper_system.limit_mask, high = stepper_system.limit_active_high;
    KXPrintf("HW limits: %s, mask=0x%08lx%08lx, active_high=0x%08lx%08lx\r\n", OnOff(stepper_system.hw_limits_enabled),
             static_cast<unsigned long>(mask >> 32), static_cast<unsigned long>(mask & 0xFFFFFFFF),
             static_cast<unsigned long>(high >> 32), static_cast<unsigned long>(high & 0xFFFFFFFF));
    const auto& limit = stepper_system.limit_pins;
    // An unset switch shows as 255, as an unset enable pin does.
    KXPrintf("HW limit pins: Xmin=%d Xmax=%d Ymin=%d Ymax=%d Zmin=%d Zmax=%d\r\n", limit[0], limit[1], limit[2],
             limit[3], limit[4], limit[5]);
    for (int n = 0; n < kStepperAxes; ++n) {
        const StepperAxis& axis = stepper_system.axes[n];
        if (!axis.configured())
            continue;
        const long steps = axis.position_steps;
        const char letter = kAxisNames[n];
        if (n < 3) {
            KXPrintf("%c: %.3f mm (%ld steps)\r\n", letter, AxisPositionMm(n), steps);
            KXPrintf("%c cfg: step=%u dir=%u en=%u inv=%d spmm=%.3f vmax=%.3f(mm/s) amax=%.3f hback=%.3f(mm)\r\n",
                     letter, axis.step_pin, axis.dir_pin, axis.enable_pin, axis.dir_invert ? 1 : 0, axis.steps_per_mm,
                     axis.max_velocity, axis.max_accel, axis.home_backoff_mm);
        } else {
            KXPrintf("A: %.3f deg (%ld steps)\r\n", AxisPositionMm(n), steps);
            KXPrintf("A cfg: step=%u dir=%u en=%u inv=%d spdeg=%.3f vmax=%.3f(deg/s) amax=%.3f\r\n", axis.step_pin,
                     axis.dir_pin, axis.enable_pin, axis.dir_invert ? 1 : 0, axis.steps_per_mm, axis.max_velocity,
                     axis.max_accel);
        }
    }
}

// STATUS [#n]
void Status(Text text)
{
    checkend(OutputRedirect(text));
    if (!stepper_initialized)
        KXPrintString("Stepper not initialized\r\n");
    else
        PrintStatus();
    // Ends any redirection that `OutputRedirect` began for this command, so that later output does
    // not follow it.
    ConsoleRedirect = 0;
}

// The move in hand as the step interrupt follows it. Steps are those of the axis that makes the most of them, and
// rates are in thousandths of a step per second.
void Buffer(Text)
{
    RequireInit();
    StepperMoveState move{};
    int head = 0, tail = 0;
    // Read in one hold so that the move and both indices belong to the same tick.
    WithInterruptsHeld([&] {
        move = StepperCurrentMove();
        head = gcode_buffer.head;
        tail = gcode_buffer.tail;
    });
    // At 50 mm/s and 200 steps/mm this gives 10,000,000. With no move in hand `steps_per_mm` is 0,
    // so the rates and the remainder print as 0.
    const auto rate = [&](double mm_per_s) { return static_cast<long>(mm_per_s * move.steps_per_mm * 1000); };
    const auto steps = [&](double mm) { return static_cast<long>(std::lround(mm * move.steps_per_mm)); };
    PrintBufferLine();
    KXPrintf("Ticks: %lu\r\n", static_cast<unsigned long>(stepper_tick_count.load()));
    KXPrintf("Move: phase=%d step_rate=%ld cruise=%ld exit=%ld rem=%ld/%ld\r\n", move.phase, rate(move.speed),
             rate(move.cruise), rate(move.exit), steps(move.length - move.travelled),
             steps(move.length - move.travelled));
    KXPrintf("Buffer idx: head=%d tail=%d\r\n", head, tail);
}

void HwLimits(Text text)
{
    RequireInit();
    StepperHwLimits(text);
}

// ENABLE axis | ALL [, 0 | 1]
void Enable(Text text)
{
    const Arguments args(text, 8);
    if (args.size() < 1 || args.size() > 2 || !args.Has(0))
        StepperError("Syntax");
    const bool on = args.size() < 2 || args.Int(1, 0, 1) == 1;
    const bool all = args.Is(0, "ALL");
    const int only = all ? -1 : AxisArgument(args[0], "XYZA", "Axis must be X, Y, Z, A, or ALL");
    // A single axis without an enable pin is an error, while ALL passes over such axes.
    if (!all && stepper_system.axes[only].enable_pin == kNoGpio)
        StepperError("Enable pin not configured for this axis");
    WithInterruptsHeld([&] {
        for (int n = 0; n < kStepperAxes; ++n) {
            const StepperAxis& axis = stepper_system.axes[n];
            if ((all || n == only) && axis.enable_pin != kNoGpio)
                gpio_put(axis.enable_pin, !on); // active low
        }
        // The flag means that the drivers as a whole are on. Switching one axis off makes that
        // false, but switching one on does not make it true, since others may still be off. With
        // RUN 1, a cleared flag makes the interrupt enable them all before the next block.
        if (all || !on)
            stepper_drivers_enabled = on;
    });
}

// INVERT axis, 0 | 1
void Invert(Text text)
{
    const Arguments args(text, 8);
    if (args.size() != 2 || !args.Has(0) || !args.Has(1))
        StepperError("Syntax");
    const int n = AxisArgument(args[0], "XYZA", kAnyAxis);
    const bool invert = args.Int(1, 0, 1) == 1;
    WithInterruptsHeld([&] { stepper_system.axes[n].dir_invert = invert; });
}

void GcodeArguments(Text text)
{
    StepperGcodeArguments(text);
}

constexpr Subcommand kForms[] = {
    {"INIT", Init},
    {"CLOSE", Close},
    {"ESTOP", Estop},
    {"RECOVER", Recover},
    {"AXIS", Axis},
    {"TUNE", Tune},
    {"JERK", Jerk},
    {"SCURVE", Scurve},
    {"ARC", Arc},
    {"RESET", Reset},
    {"SPINDLE", Spindle},
    {"HWLIMITS", HwLimits},
    {"LIMITS", Limits},
    {"ENABLE", Enable},
    {"INVERT", Invert},
    {"POSITION", Position},
    {"GC", GcodeText},
    {"GS", GcodeString},
    {"GCODE", GcodeArguments},
    {"BUFFER", Buffer},
    {"CLEAR", Clear},
    {"RUN", Run},
    {"STATUS", Status},
};

} // namespace

// Does not return, and the checks in this code rely on that: they carry straight on after the call
// without a `return`. It also works before INIT, when no spindle pin is set.
[[noreturn]] void StepperError(const char* message)
{
    stepper_spindle_set(false);
    error("$", message);
}

// The pin level is `on` flipped by the polarity, so an inverted spindle runs while its pin is low.
// Without a pin neither the output nor the flag changes.
void stepper_spindle_set(bool on)
{
    if (stepper_system.spindle_pin == kNoGpio)
        return;
    gpio_put(stepper_system.spindle_pin, on != stepper_system.spindle_invert);
    stepper_system.spindle_on = on;
}

// Converts the step counter back to millimetres, or degrees for A: 2,500 steps at 200 per mm are
// 12.5 mm.
double AxisPositionMm(int n)
{
    const StepperAxis& axis = stepper_system.axes[n];
    return axis.steps_per_mm > 0 ? axis.position_steps / static_cast<double>(axis.steps_per_mm) : 0;
}

// Moves the planner to where the axes stand now. An axis at 25 mm with a G92 offset of -25 gets a
// work position of 0.
void planner_sync_to_physical()
{
    for (int n = 0; n < kStepperAxes; ++n)
        planner[n] = AxisPositionMm(n) + stepper_system.g92_offset[n];
}

// The tail and the executed count belong to the step interrupt, so this may run only while the
// interrupt is held off or its timer is stopped. It does not move the planner; callers that drop
// queued moves do that themselves.
void gcode_buffer_init()
{
    gcode_buffer.head = 0;
    gcode_buffer.tail = 0;
    gcode_buffer.moves = 0;
    gcode_buffer.executed = 0;
    ResetGcodeModes();
}

bool gcode_buffer_add(const Block& block)
{
    if (gcode_buffer.space() <= 0)
        return false;
    // A relaxed load is enough, because the interrupt never writes the head.
    const int head = gcode_buffer.head.load(std::memory_order_relaxed);
    gcode_buffer.blocks[head] = block;
    // The block is copied in full before the head moves. The release here pairs with the acquire
    // in `TakeNextBlock`, so the interrupt cannot see the new head without the block behind it.
    // With a capacity of 33, slot 32 is followed by slot 0.
    gcode_buffer.head.store((head + 1) % gcode_buffer.capacity, std::memory_order_release);
    ++gcode_buffer.moves;
    return true;
}

void cmd_stepper()
{
    // The interrupt cannot print, so it latches a trip and the thread reports it here, before the
    // new command acts.
    stepper_report_latched_trips();
    if (!TrySubcommand(cmdline, kForms))
        StepperError("Unknown STEPPER subcommand");
}

bool StepperInitialised()
{
    return stepper_initialized;
}

int stepper_gcode_buffer_space()
{
    return stepper_initialized ? gcode_buffer.space() : 0;
}

// Does nothing when the controller is already closed, so it can be called again. The spindle goes
// off while its pin is still recorded, the timer stops before the record changes, and the pins are
// released before the reset forgets them.
void stepper_close_subsystem()
{
    if (!stepper_initialized)
        return;
    stepper_spindle_set(false);
    WithInterruptsHeld([&] {
        StepperStopTimer();
        StepperDropCurrentMove();
        stepper_system.homing_active = false;
        stepper_armed = false;
        stepper_initialized = false;
    });
    ForEachMachinePin([](unsigned gpio) { ExtCfg(PINMAP[gpio], PinMode::Off); });
    ResetMachineRecord();
    gcode_buffer_init();
    // A capacity of 0 makes `used` and `space` return 0 instead of dividing by it.
    gcode_buffer.capacity = 0;
}

// Like ESTOP, but it leaves the drivers as they are when INIT asked for that, and it gives up the
// known position, so RUN refuses until the position is set or the machine is homed.
void stepper_abort_to_safe_state_on_error()
{
    if (!stepper_initialized)
        return;
    stepper_spindle_set(false);
    ClearMotion();
    if (!stepper_system.estop_keep_enabled)
        SetEnablePins(false);
    stepper_system.position_known = false;
}

// No block of this controller holds heap memory, so nothing is ever retired.
void StepperForgetRetired() {}
void StepperReclaimRetired() {}
void stepper_poll_events()
{
    stepper_report_latched_trips();
}

// Gives -1 before INIT, 0 when idle and 1 when busy. A disarmed machine counts as idle even with
// blocks queued, since nothing will take them.
int stepper_query_active()
{
    if (!stepper_initialized)
        return -1;
    if (!stepper_armed)
        return 0;
    return WithInterruptsHeld(
        [&] { return stepper_system.motion_active || StepperDwelling() || gcode_buffer.used() > 0 ? 1 : 0; });
}

// Bits 0 to 5 are the limit switches, bit 6 the emergency stop and bit 7 a known position. With
// the Xmin switch closed and the position known, the result is 1 + 128 = 129.
int stepper_query_status_bitmap()
{
    int bits = StepperLimitBits();
    if (EstopAsserted())
        bits |= 1 << 6;
    if (stepper_system.position_known)
        bits |= 1 << 7;
    return bits;
}

int stepper_query_buffer_free()
{
    return stepper_gcode_buffer_space();
}

bool stepper_query_position_mm(char letter, float* mm)
{
    if (mm == nullptr || !stepper_initialized)
        return false;
    const char* found = std::strchr(kAxisNames, std::toupper(letter));
    // `strchr` matches a zero letter with the end of the string, which would give index 4, one
    // past the last axis, so zero is refused before the index is used.
    if (letter == 0 || found == nullptr || !stepper_system.axes[found - kAxisNames].configured())
        return false;
    const auto n = static_cast<int>(found - kAxisNames);
    // The result is the work position, with the G92 offset added, as in `planner`, and not the
    // bare machine position.
    return WithInterruptsHeld([&] {
        *mm = static_cast<float>(AxisPositionMm(n) + stepper_system.g92_offset[n]);
        return true;
    });
}

} // namespace fw
