// The host interpreter's four-axis stepper controller: STEPPER configures it and feeds it G-code, the G-code buffer
// turns lines into segments, and the motion service plays them in time on the STEP and DIR pins.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace host {

inline constexpr int kStepperAxisCount = 4; // X, Y, Z, A
inline constexpr int kUsualStepperBuffer = 32;

struct StepperAxisState {
    double position = 0; // units
    double planned = 0;  // at the end of everything queued
    double steps_per_unit = 80;
    double max_velocity = 3000; // units per minute
    double max_accel = 500;     // units per second squared
    int step_pin = 0;           // GP + 1; 0 none
    int dir_pin = 0;
    bool dir_invert = false;
    int64_t step_count = 0; // the position last put out on the pins
    bool limits_enabled = false;
    double limit_min = 0;
    double limit_max = 0;
};

enum class SegmentKind { Move = 1, Dwell = 2 };
enum class MotionState { Idle = 0, Moving = 1, Dwelling = 2 };

struct StepperSegment {
    SegmentKind kind = SegmentKind::Move;
    bool rapid = false;
    double feed = 0;
    int64_t dwell_ms = 0;
    std::array<double, kStepperAxisCount> target{};
};

// The move in progress.
struct MotionProfile {
    std::array<double, kStepperAxisCount> start{}, end{};
    double distance = 0;
    double accel_time = 0;
    double accel_distance = 0;
    double speed = 0; // units per second
    double accel = 0;
    double total_time = 0;
    int64_t start_time = 0;
    int64_t dwell_end = 0;
};

struct StepperController {
    bool initialised = false;
    bool run = false;
    bool estop = false;
    bool homed = false;
    bool relative = false;
    double spindle = 0;
    double feed = 100;
    int buffer_size = kUsualStepperBuffer;
    int64_t moves_done = 0;
    MotionState motion = MotionState::Idle;
    MotionProfile profile;
    std::array<StepperAxisState, kStepperAxisCount> axes;
    bool pins_changed = false;
    int64_t last_pin_refresh = 0;
};

inline StepperController g_StepperController;

// The G-code buffer: what the motion service is still to play.
inline std::deque<StepperSegment> g_StepperSegments;

inline constexpr std::string_view kStepperAxisLetters = "XYZA";

// STEPPER and TMC22XX.
void StmtStepper();
void StmtTmc22xx();

// PEEK(STEPPER item), with the scan position at the item.
double PeekStepper();

// Interprets one G-code line into the buffer. 0 accepted, 1 refused with the interpreter error raised.
int QueueStepperMove(std::string_view line);

// True when the axis may go there; otherwise the error is raised. The A axis has no limits.
bool CheckStepperSoftLimit(int axis, double value);

// Moving, dwelling, or something queued.
bool IsStepperBusy();

// ---- The motion service

// A segment with the controller's feed and planned positions.
void AppendStepperSegment(SegmentKind kind, bool rapid, int64_t dwell_ms);
bool StartNextStepperMove(int64_t now);
void ServiceStepperMotion(int64_t now);
void DriveStepperPins(int64_t now);

// Follows the Stepper Motors window's drivers from the pin levels, whoever drives them.
void TrackStepperDriverPins();

// Empties the queue and stops the motion, as ESTOP, CLOSE and INIT do.
void ClearStepperQueue();

// The motor's position in the Stepper Motors window as the host interpreter sees it: the STEPPER axis that drives
// its step pin, else the steps counted on the pins.
int64_t HostStepperMotorPosition(int motor);

// The TMC22XX line, -1 when none was set up.
inline int g_TmcSetupPin = -1;

} // namespace host
