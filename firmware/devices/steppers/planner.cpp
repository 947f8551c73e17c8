// The planner's side of a block: the jerk-limited S-curve of a straight move, and the speed at which the machine may
// pass from one block into the next (G64) instead of stopping between them (G61).
#include <algorithm>
#include <cmath>

#include "firmware/devices/steppers/machine.h"
#include "firmware/sim/sdk/irq.h"

namespace fw {
namespace {

constexpr double kJunctionDeviation = 0.05; // mm
constexpr double kReachable = 0.98;

// The speed change from va up to vb at acceleration at most a and jerk j.
ScurveSide scurve_side_distance(double va, double vb, double a, double j)
{
    if (a <= 0)
        a = 0.001;
    if (j <= 0)
        j = 0.001;
    ScurveSide side;
    side.v0 = va;
    const double dv = std::max(0.0, vb - va);
    if (dv < a * a / j) {
        side.t_jerk = std::sqrt(dv / j);
        side.accel = j * side.t_jerk;
    } else {
        side.t_jerk = a / j;
        side.accel = a;
        side.t_const = (dv - a * a / j) / a;
    }
    const double t = side.t_jerk, tc = side.t_const, ap = side.accel;
    const double d1 = va * t + j * t * t * t / 6;
    const double vm = va + j * t * t / 2;
    const double d2 = tc > 0 ? tc * tc * ap / 2 + tc * vm : 0;
    const double d3 = (tc * ap + vm) * t + ap / 2 * t * t - j * t * t * t / 6;
    side.distance = d1 + d2 + d3;
    return side;
}

// The distance covered `tau` seconds into a side.
double SideDistanceAt(const ScurveSide& side, double j, double tau)
{
    const double t = side.t_jerk, tc = side.t_const, ap = side.accel, v0 = side.v0;
    if (tau <= 0)
        return 0;
    if (tau <= t)
        return v0 * tau + j * tau * tau * tau / 6;
    const double d1 = v0 * t + j * t * t * t / 6;
    const double v1 = v0 + j * t * t / 2;
    if (tau <= t + tc) {
        const double u = tau - t;
        return d1 + v1 * u + ap * u * u / 2;
    }
    const double v2 = v1 + ap * tc;
    const double u = std::min(tau - t - tc, t);
    return d1 + v1 * tc + ap * tc * tc / 2 + v2 * u + ap * u * u / 2 - j * u * u * u / 6;
}

double scurve_distance_needed(double ve, double vx, double peak, double a, double j)
{
    return (ve < peak ? scurve_side_distance(ve, peak, a, j).distance : 0) +
           (vx < peak ? scurve_side_distance(vx, peak, a, j).distance : 0);
}

double Dot(const std::array<double, 3>& p, const std::array<double, 3>& q)
{
    return p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
}

bool IsPath(const Block& block)
{
    return block.kind <= BlockKind::ArcAnticlockwise && block.length > 0;
}

// The corner between the last queued block and the new one, taken at a speed that keeps the path within the
// junction deviation of the corner. The block before must still be waiting in the buffer; the caller holds
// interrupts off, so the step interrupt cannot take it while it changes.
void try_apply_junction_blend(Block& block)
{
    if (gcode_buffer.used() < 1)
        return;
    const int last = (gcode_buffer.head + gcode_buffer.capacity - 1) % gcode_buffer.capacity;
    Block& previous = gcode_buffer.blocks[last];
    if (!IsPath(previous) || previous.exit != 0 || block.entry != 0)
        return;
    const double c = Dot(previous.end_dir, block.start_dir);
    double v;
    if (c > 0.999) {
        v = std::min(previous.feed, block.feed);
    } else if (c < -0.999) {
        v = 0;
    } else {
        const double a = std::min(previous.accel, block.accel);
        const double q = std::sqrt((c + 1) / 2);
        v = std::sqrt(kJunctionDeviation * a * q / std::max(1 - q, 1e-6));
        v = std::min({v, previous.feed, block.feed});
    }
    // Within what the block before can reach from its entry, and what this one can stop from.
    v = std::min(v, kReachable * std::sqrt(previous.entry * previous.entry + 2 * previous.accel * previous.length));
    v = std::min(v, kReachable * std::sqrt(2 * block.accel * block.length));
    if (!(v > 0))
        return;
    previous.exit = v;
    block.entry = v;
    compute_scurve_profile_for_block(previous);
}

} // namespace

bool StepperJerkBounds(double& lowest, double& highest)
{
    double most = 0;
    for (const StepperAxis& axis : stepper_system.axes) {
        if (axis.configured())
            most = std::max(most, static_cast<double>(axis.steps_per_mm));
    }
    if (!(most > 0))
        return false;
    lowest = 1e10 / (most * 1000);
    highest = 1e13 / (most * 1000);
    return true;
}

void calculate_default_jerk()
{
    double most_accel = 0;
    for (const StepperAxis& axis : stepper_system.axes) {
        if (axis.configured())
            most_accel = std::max(most_accel, static_cast<double>(axis.max_accel));
    }
    double lowest = 0, highest = 0;
    if (most_accel > 0 && stepper_jerk_limit_mm_s3 == 0 && StepperJerkBounds(lowest, highest))
        stepper_jerk_limit_mm_s3 = std::clamp(10 * most_accel, lowest, highest);
}

// The S-curve of a straight move, or none when the move is too short for it or the jerk too low for its steps.
void compute_scurve_profile_for_block(Block& block)
{
    block.scurve = false;
    const double j = stepper_jerk_limit_mm_s3;
    if (!stepper_scurve_enable || !(j > 0) || block.kind > BlockKind::Line || !(block.length > 0))
        return;
    double most_steps = 0; // per mm of path, of the busiest axis
    for (int n = 0; n < kStepperAxes; ++n) {
        const double share = std::abs(block.end[n] - block.start[n]) / block.length;
        most_steps = std::max(most_steps, share * stepper_system.axes[n].steps_per_mm);
    }
    if (most_steps * j * 1000 / 1e10 < 1)
        return;
    const double a = std::max(block.accel, 0.001);
    const double ve = std::max(block.entry, 0.0), vx = std::max(block.exit, 0.0);
    const double top = std::max({ve, block.feed, vx});
    double peak = top;
    if (scurve_distance_needed(ve, vx, top, a, j) > block.length) {
        double lo = std::max(ve, vx), hi = top;
        for (int round = 0; round < 24; ++round) {
            const double mid = (lo + hi) / 2;
            (scurve_distance_needed(ve, vx, mid, a, j) > block.length ? hi : lo) = mid;
        }
        peak = lo;
    }
    block.rise = scurve_side_distance(ve, std::max(peak, ve), a, j);
    block.fall = scurve_side_distance(vx, std::max(peak, vx), a, j);
    const double cruise = block.length - block.rise.distance - block.fall.distance;
    if (cruise < -1e-9 || !(peak > 0))
        return; // the trapezoid copes with what the S-curve cannot
    block.peak = peak;
    block.jerk = j;
    block.cruise_time = std::max(cruise, 0.0) / peak;
    block.scurve = true;
}

double ScurveDistanceAt(const Block& block, double t)
{
    const double rise = block.rise.duration();
    if (t < rise)
        return SideDistanceAt(block.rise, block.jerk, t);
    if (t < rise + block.cruise_time)
        return block.rise.distance + block.peak * (t - rise);
    const double left = block.duration() - t;
    return left <= 0 ? block.length : block.length - SideDistanceAt(block.fall, block.jerk, left);
}

void PlanAndQueue(Block& block, const char* failed)
{
    if (gcode_buffer.space() <= 0)
        StepperError("G-code buffer full");
    block.entry = block.exit = 0;
    // The corner, the profile and the queueing happen at once, so that the block before cannot end at its new exit
    // speed with nothing queued behind it.
    const uint32_t status = save_and_disable_interrupts();
    if (IsPath(block) && !GcodeExactStop())
        try_apply_junction_blend(block);
    compute_scurve_profile_for_block(block);
    const bool added = gcode_buffer_add(block);
    restore_interrupts(status);
    if (!added)
        StepperError(failed);
}

} // namespace fw
