// STEPPER: the motion controller's set-up, its lifecycle and the hooks the interpreter calls.
#include <cctype>
#include <cmath>
#include <cstring>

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

namespace fw {

StepperSystem stepper_system;
BlockBuffer gcode_buffer;
bool stepper_initialized = false;
std::atomic<bool> stepper_armed = false;
bool stepper_scurve_enable = false;
double stepper_arc_tolerance_mm = 0.5;
std::array<double, kStepperAxes> planner = {};

namespace {

std::array<Block, kMaxBlocks> block_store;
bool stepper_drivers_enabled = false;
bool stepper_auto_disable_on_idle = false;

constexpr const char* kAxisNames = "XYZA";

// Holds interrupts off for its lifetime.
class InterruptsHeld {
public:
    InterruptsHeld() : status_(save_and_disable_interrupts()) {}
    ~InterruptsHeld() { restore_interrupts(status_); }
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    uint32_t status_;
};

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
    if (letter == 0 || (*behind != 0 && *behind != ','))
        return -1;
    const char* found = std::strchr(letters, letter);
    return found ? static_cast<int>(std::strchr(kAxisNames, letter) - kAxisNames) : -1;
}

int AxisArgument(Text text, const char* letters)
{
    const int axis = AxisOf(text, letters);
    if (axis < 0)
        StepperError("Invalid axis");
    return axis;
}

// A pin argument as a GP number; a lone 0 gives kNoGpio where that is allowed.
uint8_t PinArgument(Text text, bool zero_is_none)
{
    while (*text == ' ')
        ++text;
    if (zero_is_none && text[0] == '0' && (text[1] == 0 || text[1] == ' '))
        return kNoGpio;
    const int pin = getpinarg(text);
    CheckPin(pin, kAcceptDs18b20);
    return static_cast<uint8_t>(GpioOf(pin));
}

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

bool PinConflicts(uint32_t gpio, int own_axis)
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
    return stepper_system.spindle_pin == gpio || stepper_system.estop_pin == gpio;
}

void SetEnablePins(bool enabled)
{
    for (const StepperAxis& axis : stepper_system.axes) {
        if (axis.enable_pin != kNoGpio)
            gpio_put(axis.enable_pin, !enabled); // active low
    }
    stepper_drivers_enabled = enabled;
}

bool EstopAsserted()
{
    return stepper_system.estop_pin != kNoGpio && !gpio_get(stepper_system.estop_pin);
}

void ClearMotion()
{
    InterruptsHeld held;
    StepperDropCurrentMove();
    stepper_system.homing_active = false;
    gcode_buffer_init();
    stepper_armed = false;
}

void ResetMachineRecord()
{
    for (StepperAxis& axis : stepper_system.axes) {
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
    constexpr const char* kSyntax = "Syntax: STEPPER INIT [arc_tolerance] [,buffer_size] [,estop_pin] [,estop_keep_enabled]";
    if (stepper_initialized)
        StepperError("Stepper already initialized");
    const Arguments args(text, 7);
    if (args.items() != 0 && args.items() != 1 && args.items() != 3 && args.items() != 5 && args.items() != 7)
        StepperError(kSyntax);
    double tolerance = 0.5;
    int buffer_size = 32;
    bool have_tolerance = false, have_size = false;
    for (int n = 0; n < std::min(args.size(), 2); ++n) {
        if (!args.Has(n))
            continue;
        const double value = args.Number(n);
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
    stepper_arc_tolerance_mm = tolerance;
    if (PinIs(kFastCounterPin, PinMode::FastFrequency))
        StepperError("Stepper incompatible with FAST TIMER");
    if (Option.AUDIO_SLICE == kStepperSlice || BacklightSlice == kStepperSlice || CameraSlice == kStepperSlice ||
        SliceInUse(kStepperSlice))
        StepperError("Stepper timer slice in use");

    ResetMachineRecord();
    if (estop != kNoGpio) {
        stepper_system.estop_pin = estop;
        ExtCfg(PINMAP[estop], PinMode::DigitalIn, static_cast<int>(PinOp::PullUp));
    }
    stepper_system.estop_keep_enabled = keep_enabled;
    gcode_buffer.blocks = block_store.data();
    gcode_buffer.capacity = buffer_size + 1; // one slot stays empty to tell full from empty
    gcode_buffer_init();
    stepper_armed = false;
    stepper_drivers_enabled = false;
    stepper_auto_disable_on_idle = false;
    StepperStartTimer();
    stepper_initialized = true;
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
    ClearMotion();
    SetEnablePins(false);
    stepper_spindle_set(false);
    planner_sync_to_physical();
    KXPrintString("Emergency stop - motion halted, buffer cleared, drivers disabled\r\n");
    KXPrintString("Use STEPPER RUN to arm\r\n");
}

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
    const Arguments args(text, 3, 9);
    if (stepper_armed)
        StepperError("Cannot configure axis while armed");
    const int n = AxisArgument(args[0], "XYZA");
    StepperAxis& axis = stepper_system.axes[n];
    const uint8_t step = PinArgument(args[1], false);
    const uint8_t dir = PinArgument(args[2], false);
    const uint8_t enable = args.size() > 3 && args.Has(3) ? PinArgument(args[3], true) : kNoGpio;
    if (step == dir || PinConflicts(step, n) || PinConflicts(dir, n) || PinConflicts(enable, n) ||
        (enable != kNoGpio && (enable == step || enable == dir)))
        StepperError("Pin conflicts with another stepper function");
    const bool invert = args.size() > 4 && args.Has(4) && args.Int(4, 0, 1) == 1;
    const double steps_per_mm = args.size() > 5 && args.Has(5) ? args.Number(5) : 200;
    const double max_velocity = args.size() > 6 && args.Has(6) ? args.Number(6) / 60 : 100;
    const double max_accel = args.size() > 7 && args.Has(7) ? args.Number(7) : 500;
    const double backoff = args.size() > 8 && args.Has(8) ? args.Number(8) : 3;
    if (!(steps_per_mm > 0) || !(max_velocity > 0) || !(max_accel > 0) || !(backoff > 0))
        StepperError("Axis settings must be positive");

    // A pin kept from an earlier AXIS for this axis is released before the new ones are taken.
    for (const uint32_t old : {axis.step_pin, axis.dir_pin, axis.enable_pin}) {
        if (old != kNoGpio)
            ExtCfg(PINMAP[old], PinMode::Off);
    }
    axis.step_pin = axis.dir_pin = axis.enable_pin = kNoGpio;
    for (const uint8_t gpio : {step, dir, enable}) {
        if (gpio == kNoGpio)
            continue;
        CheckPinIsFree(PINMAP[gpio]);
        ExtCfg(PINMAP[gpio], PinMode::DigitalOut);
        ExtCfg(PINMAP[gpio], kReservedForFunction);
    }
    gpio_put(step, false);
    gpio_put(dir, invert);
    if (enable != kNoGpio)
        gpio_put(enable, !stepper_drivers_enabled);
    InterruptsHeld held;
    axis.step_pin = step;
    axis.dir_pin = dir;
    axis.enable_pin = enable;
    axis.dir_invert = invert;
    axis.steps_per_mm = static_cast<float>(steps_per_mm);
    axis.max_velocity = static_cast<float>(max_velocity);
    axis.max_accel = static_cast<float>(max_accel);
    axis.home_backoff_mm = static_cast<float>(backoff);
    axis.position_steps = 0;
    if (steps_per_mm * max_velocity > 50'000)
        KXPrintf("Warning: %c axis max speed limited to %.1f %s by the %dkHz step-rate cap\r\n", kAxisNames[n],
                 50'000 / steps_per_mm * 60, n == 3 ? "deg/min" : "mm/min", 50);
}

void Scurve(Text text)
{
    RequireInit();
    const Arguments args(text, 1, 1);
    stepper_scurve_enable = args.Int(0, 0, 1) == 1;
}

// LIMITS axis, min_mm, max_mm
void Limits(Text text)
{
    RequireInit();
    const Arguments args(text, 3, 3);
    const int n = AxisArgument(args[0], "XYZ");
    StepperAxis& axis = stepper_system.axes[n];
    const double low = args.Number(1), high = args.Number(2);
    if (!(low < high))
        StepperError("Minimum must be less than maximum");
    axis.soft_min_steps = static_cast<int32_t>(std::lround(low * axis.steps_per_mm));
    axis.soft_max_steps = static_cast<int32_t>(std::lround(high * axis.steps_per_mm));
}

// SPINDLE pin [, invert]; pin 0 removes it
void Spindle(Text text)
{
    RequireInit();
    const Arguments args(text, 1, 2);
    const uint8_t gpio = PinArgument(args[0], true);
    if (stepper_system.spindle_pin != kNoGpio) {
        stepper_spindle_set(false);
        ExtCfg(PINMAP[stepper_system.spindle_pin], PinMode::Off);
        stepper_system.spindle_pin = kNoGpio;
    }
    if (gpio == kNoGpio)
        return;
    if (PinConflicts(gpio, -1))
        StepperError("Pin conflicts with another stepper function");
    CheckPinIsFree(PINMAP[gpio]);
    const bool invert = args.size() > 1 && args.Int(1, 0, 1) == 1;
    ExtCfg(PINMAP[gpio], PinMode::DigitalOut);
    ExtCfg(PINMAP[gpio], kReservedForFunction);
    stepper_system.spindle_invert = invert;
    stepper_system.spindle_pin = gpio;
    stepper_spindle_set(false);
}

// POSITION HOME, or POSITION axis, mm
void Position(Text text)
{
    if (stepper_armed && (stepper_system.motion_active || gcode_buffer.used() > 0))
        StepperError("Cannot set position while moving");
    InterruptsHeld held;
    if (checkstring(text, "HOME")) {
        for (int n = 0; n < kStepperAxes; ++n) {
            stepper_system.axes[n].position_steps = 0;
            stepper_system.g92_offset[n] = 0;
        }
    } else {
        const Arguments args(text, 2, 2);
        const int n = AxisArgument(args[0], "XYZA");
        StepperAxis& axis = stepper_system.axes[n];
        if (!axis.configured())
            StepperError("Axis not configured");
        axis.position_steps = static_cast<int32_t>(std::lround(args.Number(1) * axis.steps_per_mm));
        stepper_system.g92_offset[n] = 0;
    }
    stepper_system.position_known = true;
    planner_sync_to_physical();
}

void GcodeText(Text text)
{
    const auto* characters = reinterpret_cast<const char*>(text);
    stepper_parse_gcode_command(characters, static_cast<int>(std::strlen(characters)), true);
}

void GcodeString(Text text)
{
    const Arguments args(text, 1, 1);
    const std::string_view line = args.String(0);
    char copy[256];
    const size_t length = std::min(line.size(), sizeof copy - 1);
    std::memcpy(copy, line.data(), length);
    copy[length] = 0;
    stepper_parse_gcode_command(copy, static_cast<int>(length), false);
}

void Clear(Text)
{
    RequireInit();
    InterruptsHeld held;
    const int head = gcode_buffer.head;
    gcode_buffer.tail = head;
    planner_sync_to_physical();
}

// RUN [auto_disable]
void Run(Text text)
{
    RequireInit();
    const Arguments args(text, 1);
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
    if (stepper_armed) {
        stepper_auto_disable_on_idle = auto_disable;
        KXPrintString("Already armed\r\n");
        return;
    }
    {
        InterruptsHeld held;
        stepper_auto_disable_on_idle = auto_disable;
        SetEnablePins(true);
        stepper_armed = true;
    }
    KXPrintString("Stepper armed - executing buffered commands\r\n");
}

void Status(Text)
{
    if (!stepper_initialized) {
        KXPrintString("Stepper not initialized\r\n");
        return;
    }
    KXPrintf("Stepper: %s, %s, position %s\r\n", stepper_armed ? "armed" : "disarmed",
             stepper_system.motion_active ? "moving" : "idle", stepper_system.position_known ? "known" : "unknown");
    for (int n = 0; n < kStepperAxes; ++n) {
        const StepperAxis& axis = stepper_system.axes[n];
        if (axis.configured())
            KXPrintf("  %c: %.3f %s (%d steps)\r\n", kAxisNames[n], AxisPositionMm(n) + stepper_system.g92_offset[n],
                     n == 3 ? "deg" : "mm", static_cast<int>(axis.position_steps));
    }
    KXPrintf("  buffer %d of %d used, moves %d\r\n", gcode_buffer.used(), gcode_buffer.capacity - 1,
             gcode_buffer.moves);
}

void Buffer(Text)
{
    RequireInit();
    KXPrintf("G-code buffer: %d of %d blocks used, %d free\r\n", gcode_buffer.used(), gcode_buffer.capacity - 1,
             gcode_buffer.space());
}

void HwLimits(Text text)
{
    RequireInit();
    StepperHwLimits(text);
}

// ENABLE axis | ALL [, 0 | 1]
void Enable(Text text)
{
    const Arguments args(text, 1, 2);
    const bool on = args.size() < 2 || args.Int(1, 0, 1) == 1;
    const bool all = args.Is(0, "ALL");
    const int only = all ? -1 : AxisArgument(args[0], "XYZA");
    InterruptsHeld held;
    for (int n = 0; n < kStepperAxes; ++n) {
        const StepperAxis& axis = stepper_system.axes[n];
        if ((all || n == only) && axis.enable_pin != kNoGpio)
            gpio_put(axis.enable_pin, !on); // active low
    }
    if (all)
        stepper_drivers_enabled = on;
}

// INVERT axis, 0 | 1
void Invert(Text text)
{
    const Arguments args(text, 2, 2);
    const int n = AxisArgument(args[0], "XYZA");
    const bool invert = args.Int(1, 0, 1) == 1;
    InterruptsHeld held;
    stepper_system.axes[n].dir_invert = invert;
}

void NotYet(Text)
{
    StepperError("Not built yet");
}

constexpr Subcommand kForms[] = {
    {"INIT", Init},       {"CLOSE", Close},       {"ESTOP", Estop},   {"RECOVER", Recover},
    {"AXIS", Axis},       {"TUNE", NotYet},       {"JERK", NotYet},   {"SCURVE", Scurve},
    {"ARC", NotYet},      {"RESET", NotYet},      {"SPINDLE", Spindle}, {"HWLIMITS", HwLimits},
    {"LIMITS", Limits},   {"ENABLE", Enable},     {"INVERT", Invert}, {"POSITION", Position},
    {"GC", GcodeText},    {"GS", GcodeString},    {"GCODE", NotYet},  {"BUFFER", Buffer},
    {"CLEAR", Clear},     {"RUN", Run},           {"STATUS", Status},
};

} // namespace

[[noreturn]] void StepperError(const char* message)
{
    stepper_spindle_set(false);
    error("$", message);
}

void stepper_spindle_set(bool on)
{
    if (stepper_system.spindle_pin == kNoGpio)
        return;
    gpio_put(stepper_system.spindle_pin, on != stepper_system.spindle_invert);
    stepper_system.spindle_on = on;
}

double AxisPositionMm(int n)
{
    const StepperAxis& axis = stepper_system.axes[n];
    return axis.steps_per_mm > 0 ? axis.position_steps / static_cast<double>(axis.steps_per_mm) : 0;
}

void planner_sync_to_physical()
{
    for (int n = 0; n < kStepperAxes; ++n)
        planner[n] = AxisPositionMm(n) + stepper_system.g92_offset[n];
}

void gcode_buffer_init()
{
    gcode_buffer.head = 0;
    gcode_buffer.tail = 0;
    gcode_buffer.moves = 0;
    ResetGcodeModes();
}

bool gcode_buffer_add(const Block& block)
{
    if (gcode_buffer.space() <= 0)
        return false;
    const int head = gcode_buffer.head.load(std::memory_order_relaxed);
    gcode_buffer.blocks[head] = block;
    gcode_buffer.head.store((head + 1) % gcode_buffer.capacity, std::memory_order_release);
    ++gcode_buffer.moves;
    return true;
}

void cmd_stepper()
{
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

void stepper_close_subsystem()
{
    if (!stepper_initialized)
        return;
    stepper_spindle_set(false);
    {
        InterruptsHeld held;
        StepperStopTimer();
        StepperDropCurrentMove();
        stepper_system.homing_active = false;
        stepper_armed = false;
        stepper_initialized = false;
    }
    ForEachMachinePin([](unsigned gpio) { ExtCfg(PINMAP[gpio], PinMode::Off); });
    ResetMachineRecord();
    gcode_buffer_init();
    gcode_buffer.capacity = 0;
}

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

int stepper_query_active()
{
    if (!stepper_initialized)
        return -1;
    if (!stepper_armed)
        return 0;
    InterruptsHeld held;
    return stepper_system.motion_active || StepperDwelling() || gcode_buffer.used() > 0 ? 1 : 0;
}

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
    if (letter == 0 || found == nullptr || !stepper_system.axes[found - kAxisNames].configured())
        return false;
    const auto n = static_cast<int>(found - kAxisNames);
    InterruptsHeld held;
    *mm = static_cast<float>(AxisPositionMm(n) + stepper_system.g92_offset[n]);
    return true;
}

} // namespace fw
