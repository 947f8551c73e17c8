// Plays the stepper queue in time: each move runs a straight line with a trapezoidal speed profile, limited by the
// feed and by every moving axis's speed and acceleration, and the STEP and DIR pins follow the position in steps.
#include "host/devices/models/board.h"
#include "host/devices/models/pins.h"
#include "host/devices/models/steppers.h"
#include "host/interpreter/core/integers.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/hardware/steppers/stepper_controller.h"

#include <cmath>

namespace host {
namespace {

// Turns queued segments into axis positions over time, and positions into pin levels.
// ServiceStepperMotion takes segments from the queue through StartNextStepperMove, works out the
// position from the elapsed time and ends its pass in DriveStepperPins. They share
// g_StepperController, whose motion state decides whether the profile is read as a move or a
// dwell. In the other direction, TrackStepperDriverPins reads pin levels back and counts steps for
// the motor models.
constexpr int kMostRoundsAPass = 64;
constexpr int64_t kPinRefreshMs = 50;

// The coil patterns 0..15 (coil 1 = bit 0) as phases of the half-step sequence; -1 for none.
constexpr int kCoilPhase[16] = {-1, 0, 2, 1, 4, -1, 3, -1, 6, 7, -1, -1, 5, -1, -1, -1};

// The GPIOs of each motor's pin fields, read again only when the text changes: the pin statements call the tracking
// after every write.
struct MotorPins {
    std::string text;
    int highest_gp = -1; // of the board they were read for
    std::array<int, 4> gp{-1, -1, -1, -1};
};
std::array<MotorPins, kStepperMotorCount> g_motor_pins;

// The board's highest GPIO is part of the cache key, so the same text is parsed again after a
// change of board.
const std::array<int, 4>& PinsOf(int motor)
{
    MotorPins& pins = g_motor_pins[motor];
    if (pins.text != g_StepperMotors[motor].pins || pins.highest_gp != g_Board.highest_gp) {
        pins.text = g_StepperMotors[motor].pins;
        pins.highest_gp = g_Board.highest_gp;
        for (int field = 0; field < 4; ++field)
            pins.gp[field] = ParseStepperPinField(pins.text, field + 1);
    }
    return pins.gp;
}

// A pin of -1 reads as low, so callers can pass absent pin fields without checking them.
bool PinLevel(int gp)
{
    return gp >= 0 && gp < kGpPinCount && g_PinState[gp].level;
}

bool IsDigitalOutput(int gp)
{
    return gp >= 0 && gp < kGpPinCount && g_PinState[gp].mode == PinMode::DigitalOut;
}

void TrackStepDir(StepperMotor& motor, const std::array<int, 4>& pins)
{
    const int step = pins[0];
    if (step < 0)
        return;
    const int level = PinLevel(step) ? 1 : 0;
    // Only a rising edge counts, so a level seen twice adds nothing. Without a direction pin each
    // step counts forward.
    if (level == 1 && motor.last_level == 0) {
        const int dir = pins[1];
        motor.counted += dir < 0 || PinLevel(dir) ? 1 : -1;
    }
    motor.last_level = level;
}

void TrackFourCoils(StepperMotor& motor, const std::array<int, 4>& pins)
{
    int pattern = 0;
    for (int coil = 0; coil < 4; ++coil) {
        if (PinLevel(pins[coil]))
            pattern |= 1 << coil;
    }
    const int phase = kCoilPhase[pattern];
    // A pattern outside the sequence, such as all coils off, keeps the last phase, and the next
    // valid pattern is measured from there.
    if (phase < 0)
        return;
    if (motor.last_level > 0) {
        // Takes the shorter way round the eight phases. From phase 7 to 0 gives -7, then 1, one
        // step forward; from 0 to 7 gives 7, then -1, one step back.
        int n = ((phase - (motor.last_level - 1)) % 8 + 8) % 8;
        if (n >= 5)
            n -= 8;
        if (n != 4) // half a turn of the sequence could be either way
            motor.counted += n;
    }
    // Stored as phase + 1, which leaves 0 to mean that no phase is known yet.
    motor.last_level = phase + 1;
}

void ServiceSteppers(int64_t now)
{
    ServiceStepperMotion(now);
}

void ResetSteppersForRun()
{
    StepperController& sc = g_StepperController;
    // A new run has to start with STEPPER INIT again, which also replaces the axis settings left
    // here.
    sc.initialised = false;
    sc.run = false;
    ClearStepperQueue();
}

const BackgroundService kService{ServiceOrder::Steppers, ServiceSteppers};
const RunReset kReset{ResetSteppersForRun, ResetTime::RunStart};
const RunReset kMotorReset{ResetStepperMotorCounts, ResetTime::RunStart};
const PinWatcher kWatcher{TrackStepperDriverPins};

} // namespace

// Leaves position and planned alone. A caller that keeps the controller in use must set planned
// back to position, as CLEAR and ESTOP do.
void ClearStepperQueue()
{
    g_StepperSegments.clear();
    g_StepperController.motion = MotionState::Idle;
}

// The target is a copy of the planned positions, so they must be updated before the call. The feed
// is copied too, and a later change does not affect this segment.
void AppendStepperSegment(SegmentKind kind, bool rapid, int64_t dwell_ms)
{
    const StepperController& sc = g_StepperController;
    StepperSegment segment{.kind = kind, .rapid = rapid, .feed = sc.feed, .dwell_ms = dwell_ms};
    for (int axis = 0; axis < kStepperAxisCount; ++axis)
        segment.target[axis] = sc.axes[axis].planned;
    g_StepperSegments.push_back(segment);
}

bool StartNextStepperMove(int64_t now)
{
    StepperController& sc = g_StepperController;
    if (g_StepperSegments.empty())
        return false;
    const StepperSegment segment = g_StepperSegments.front();
    g_StepperSegments.pop_front();
    MotionProfile& p = sc.profile;
    if (segment.kind == SegmentKind::Dwell) {
        sc.motion = MotionState::Dwelling;
        p.dwell_end = now + segment.dwell_ms;
        return true;
    }
    // Feeds are per minute and the profile is per second. A rapid starts at a huge speed so that
    // the axis limits below decide.
    double v = segment.rapid ? 1e9 : segment.feed / 60;
    std::array<double, kStepperAxisCount> delta;
    for (int axis = 0; axis < kStepperAxisCount; ++axis) {
        p.start[axis] = sc.axes[axis].position;
        p.end[axis] = segment.target[axis];
        delta[axis] = p.end[axis] - p.start[axis];
    }
    double d = std::sqrt(delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2]);
    // Path length comes from X, Y and Z; A sets it only when those three stand still. Otherwise A
    // just covers its share of the way in the same time.
    if (d < 1e-6)
        d = std::abs(delta[3]);
    // Nothing to travel: finishing here keeps a zero distance out of the division in
    // ServiceStepperMotion. Such a move does not add to moves_done.
    if (d < 1e-6) {
        for (int axis = 0; axis < kStepperAxisCount; ++axis)
            sc.axes[axis].position = p.end[axis];
        sc.motion = MotionState::Idle;
        return true;
    }
    double a = 1e9;
    for (int axis = 0; axis < kStepperAxisCount; ++axis) {
        if (std::abs(delta[axis]) > 1e-6) {
            v = std::min(v, sc.axes[axis].max_velocity / 60);
            a = std::min(a, sc.axes[axis].max_accel);
        }
    }
    // Zero or negative settings would otherwise lead to a division by zero or a negative time.
    if (v <= 0)
        v = 1;
    if (a <= 0)
        a = 1;
    double ta = v / a;
    double da = 0.5 * a * ta * ta;
    // With 50 units/s and 500 units/s², speeding up takes 0.1 s and 2.5 units. A move of 100 units
    // cruises for 95 and lasts 2.1 s; a move of 1 unit peaks at about 22.4 units/s halfway.
    if (2 * da > d) { // no room to cruise
        v = std::sqrt(a * d);
        ta = v / a;
        da = d / 2;
    }
    p.distance = d;
    p.speed = v;
    p.accel = a;
    p.accel_time = ta;
    p.accel_distance = da;
    p.total_time = 2 * ta + (d - 2 * da) / v;
    p.start_time = now;
    sc.motion = MotionState::Moving;
    return true;
}

void ServiceStepperMotion(int64_t now)
{
    StepperController& sc = g_StepperController;
    if (!sc.initialised || !sc.run)
        return;
    // A reference, because StartNextStepperMove rewrites the profile between rounds of the loop.
    const MotionProfile& p = sc.profile;
    // Empty moves and expired dwells finish within one pass, so the round limit bounds the work
    // when many are queued.
    for (int round = 0; round < kMostRoundsAPass; ++round) {
        if (sc.motion == MotionState::Idle) {
            if (!StartNextStepperMove(now))
                break;
        } else if (sc.motion == MotionState::Dwelling) {
            if (now < p.dwell_end)
                break;
            sc.motion = MotionState::Idle;
        } else {
            const double t = static_cast<double>(now - p.start_time) / 1000;
            if (t < p.total_time) {
                double s;
                if (t < p.accel_time)
                    s = 0.5 * p.accel * t * t;
                else if (t < p.total_time - p.accel_time)
                    s = p.accel_distance + p.speed * (t - p.accel_time);
                else
                    s = p.distance - 0.5 * p.accel * (p.total_time - t) * (p.total_time - t);
                for (int axis = 0; axis < kStepperAxisCount; ++axis)
                    sc.axes[axis].position = p.start[axis] + s / p.distance * (p.end[axis] - p.start[axis]);
                break;
            }
            // Lands exactly on the target, so rounding does not build up from move to move.
            for (int axis = 0; axis < kStepperAxisCount; ++axis)
                sc.axes[axis].position = p.end[axis];
            sc.motion = MotionState::Idle;
            ++sc.moves_done;
        }
    }
    DriveStepperPins(now);
}

void DriveStepperPins(int64_t now)
{
    StepperController& sc = g_StepperController;
    for (StepperAxisState& axis : sc.axes) {
        if (axis.step_pin == 0)
            continue;
        const int64_t target = RoundHalfAway(axis.position * axis.steps_per_unit);
        if (target == axis.step_count)
            continue;
        const int dir = axis.dir_pin - 1;
        const bool forward = (target > axis.step_count) != axis.dir_invert;
        if (IsDigitalOutput(dir) && g_PinState[dir].level != forward)
            g_PinState[dir].level = forward;
        const int step = axis.step_pin - 1;
        // The level is the parity of the step position: 41 is high, 42 low. The test is against 0
        // because -3 % 2 is -1 in C++.
        if (IsDigitalOutput(step))
            g_PinState[step].level = (target % 2) != 0;
        // Advances even when the pins are not outputs, so no backlog of steps appears once they
        // become outputs.
        axis.step_count = target;
        sc.pins_changed = true;
    }
    // The display is redrawn at most once per interval; pins_changed stays set until a later pass
    // does it.
    if (sc.pins_changed && now - sc.last_pin_refresh >= kPinRefreshMs) {
        sc.pins_changed = false;
        sc.last_pin_refresh = now;
        UpdatePinDisplay();
    }
}

void TrackStepperDriverPins()
{
    if (!g_AnyStepperMotor)
        return;
    for (int i = 0; i < kStepperMotorCount; ++i) {
        StepperMotor& motor = g_StepperMotors[i];
        if (motor.kind == MotorKind::StepDir)
            TrackStepDir(motor, PinsOf(i));
        else if (motor.kind == MotorKind::FourCoils)
            TrackFourCoils(motor, PinsOf(i));
    }
}

int64_t HostStepperMotorPosition(int motor)
{
    const StepperMotor& m = g_StepperMotors[motor];
    if (m.kind == MotorKind::StepDir) {
        // The axis stores its pin as GP + 1, hence the comparison with step + 1.
        if (const int step = ParseStepperPinField(m.pins, 1); step >= 0) {
            for (const StepperAxisState& axis : g_StepperController.axes) {
                if (axis.step_pin == step + 1 && axis.steps_per_unit > 0)
                    return RoundHalfAway(axis.position * axis.steps_per_unit);
            }
        }
    }
    return m.counted;
}

} // namespace host
