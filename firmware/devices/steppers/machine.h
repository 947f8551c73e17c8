// The motion controller's machine record, its block buffer and the step interrupt that executes it.
//
// The firmware thread fills the buffer; the step interrupt, 100,000 times a second, takes blocks from it and moves
// the axes along them. Only the thread writes `head`, only the interrupt writes `tail`, so neither needs a lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace fw {

inline constexpr int kStepperAxes = 4; // X, Y, Z, A
inline constexpr uint8_t kNoGpio = 255;
inline constexpr double kStepTickHz = 100'000;
inline constexpr int kMaxBlocks = 1024;

struct StepperAxis {
    uint32_t step_pin = kNoGpio;
    uint32_t dir_pin = kNoGpio;
    uint32_t enable_pin = kNoGpio;
    float steps_per_mm = 200;
    float max_velocity = 100; // mm/s
    float max_accel = 500;    // mm/s²
    float home_backoff_mm = 3;
    std::atomic<int32_t> position_steps = 0;
    bool dir_invert = false;
    int32_t soft_min_steps = INT32_MIN;
    int32_t soft_max_steps = INT32_MAX;

    bool configured() const { return step_pin != kNoGpio; }
};

struct StepperSystem {
    std::array<StepperAxis, kStepperAxes> axes;
    std::atomic<bool> motion_active = false;
    std::array<uint8_t, 6> limit_pins = {kNoGpio, kNoGpio, kNoGpio, kNoGpio, kNoGpio, kNoGpio};
    uint64_t limit_mask = 0;        // a bit per limit switch GPIO
    uint64_t limit_active_high = 0; // a bit per limit switch GPIO that closes to 3.3 V
    bool hw_limits_enabled = false;
    std::atomic<bool> homing_active = false; // the step interrupt then ignores the switches
    float homing_fast_factor = 0.5f;         // of max_velocity
    float homing_slow_factor = 0.05f;
    std::array<float, kStepperAxes> g92_offset = {};
    bool position_known = false;
    uint8_t spindle_pin = kNoGpio;
    bool spindle_invert = false;
    bool spindle_on = false;
    uint8_t estop_pin = kNoGpio;
    bool estop_keep_enabled = false;
};

extern StepperSystem stepper_system;

enum class BlockKind : uint8_t {
    Rapid = 0,
    Line = 1,
    ArcClockwise = 2,
    ArcAnticlockwise = 3,
    SpindleOn = 4,
    SpindleOff = 5,
    Dwell = 6
};

// One side of a jerk-limited speed change, from `v0` up to a higher speed: the acceleration rises at the jerk for
// `t_jerk`, stays at `accel` for `t_const`, and falls back to 0 for another `t_jerk`.
struct ScurveSide {
    double v0 = 0;
    double accel = 0; // the highest reached
    double t_jerk = 0;
    double t_const = 0;
    double distance = 0;
    double duration() const { return 2 * t_jerk + t_const; }
};

// One queued block, in machine millimetres. A path is followed by its length `s`: the interrupt finds the point at
// each length it reaches, so a move always ends on its exact target whatever the speed profile did on the way.
struct Block {
    BlockKind kind = BlockKind::Line;
    std::array<double, kStepperAxes> start = {};
    std::array<double, kStepperAxes> end = {};
    double length = 0; // mm along the path
    double feed = 0;   // mm/s, the cruise speed
    double accel = 0;  // mm/s²
    double entry = 0;  // mm/s at the start
    double exit = 0;   // mm/s at the end
    // Arcs in the XY plane, with Z (and A) moving linearly along them.
    double centre_x = 0, centre_y = 0, radius = 0, start_angle = 0, sweep = 0;
    uint32_t dwell_ticks = 0;
    // Unit directions of the path where it starts and ends, which decide how fast a corner may be taken.
    std::array<double, 3> start_dir = {};
    std::array<double, 3> end_dir = {};
    // A straight move with the S-curve on runs by time: up from the entry speed to `peak`, a cruise, and down to the
    // exit speed, which `fall` describes run backwards.
    bool scurve = false;
    double jerk = 0; // mm/s³
    double peak = 0;
    double cruise_time = 0;
    ScurveSide rise, fall;
    double duration() const { return rise.duration() + cruise_time + fall.duration(); }
};

struct BlockBuffer {
    Block* blocks = nullptr;
    int capacity = 0;
    std::atomic<int> head = 0;          // next slot to fill
    std::atomic<int> tail = 0;          // next block to execute
    int moves = 0;                      // blocks queued since INIT or CLEAR
    std::atomic<uint32_t> executed = 0; // blocks the step interrupt has taken

    int used() const { return capacity == 0 ? 0 : (head - tail + capacity) % capacity; }
    int space() const { return capacity == 0 ? 0 : capacity - 1 - used(); }
};

extern BlockBuffer gcode_buffer;
extern bool stepper_initialized;
extern std::atomic<bool> stepper_armed;
extern bool stepper_scurve_enable;
extern double stepper_jerk_limit_mm_s3; // 0 while unset
extern double stepper_arc_tolerance_mm;
extern double stepper_arc_max_angle_rad;
extern int stepper_arc_segment_cap;
extern std::atomic<uint32_t> stepper_tick_count;
extern std::atomic<bool> stepper_drivers_enabled;
extern std::atomic<bool> stepper_auto_disable_on_idle; // RUN 1: the drivers are off while nothing is queued
extern std::atomic<bool> stepper_auto_disable_seen_work;
extern std::atomic<uint32_t> stepper_enable_settle_until_tick;
extern std::array<double, kStepperAxes> planner; // work position at the end of the last queued move

void gcode_buffer_init(); // also returns the G-code modes to their defaults
void ResetGcodeModes();
// Queues a copy; false when the buffer is full.
bool gcode_buffer_add(const Block& block);
bool GcodeExactStop(); // G61 rather than G64

// The planner. A move's profile, its corner with the block queued before it, and the queueing.
void compute_scurve_profile_for_block(Block& block);
// `failed` is the message when the buffer refuses the block.
void PlanAndQueue(Block& block, const char* failed = "Failed to add to buffer");
// Where a block stands after `t` seconds of an S-curve, in mm along its path.
double ScurveDistanceAt(const Block& block, double t);
// The jerk bounds that the axes' steps per mm allow, and the default from their accelerations.
bool StepperJerkBounds(double& lowest, double& highest);
void calculate_default_jerk();

// The step interrupt's side.
void stepper_timer_isr();
void StepperStartTimer();
void StepperStopTimer();
void StepperDropCurrentMove(); // interrupts held off by the caller
struct StepperMoveState {
    bool active = false;
    int phase = 0;
    double travelled = 0, length = 0, speed = 0, cruise = 0, exit = 0; // mm and mm/s
    double steps_per_mm = 0;                                           // of the busiest axis
};
StepperMoveState StepperCurrentMove(); // interrupts held off by the caller
bool StepperDwelling();

// Raises the error with the spindle switched off first.
[[noreturn]] void StepperError(const char* message);
void stepper_spindle_set(bool on);
void planner_sync_to_physical();
double AxisPositionMm(int axis); // machine position
// Limit switches, the emergency stop and homing.
extern std::atomic<bool> stepper_estop_trip_latched;
extern std::atomic<bool> stepper_limit_trip_latched;
extern std::atomic<uint64_t> stepper_limit_trip_mask;
bool StepperLimitAsserted();
int StepperLimitBits(); // bit 0 Xmin ... bit 5 Zmax
void StepperHwLimits(const uint8_t* text);
// Homes the chosen axes of X, Y and Z; with no axis words, every configured one.
void cmd_stepper_home_axes(const bool (&chosen)[3], bool any_words);
void stepper_report_latched_trips();

bool stepper_parse_gcode_command(const char* text, int length, bool tokenised);
// STEPPER GCODE code, word, value, ...
void StepperGcodeArguments(const unsigned char* text);

} // namespace fw
