#include "common/math/pid.h"

namespace common {
namespace {

// Not std::clamp: a program may set the limits the wrong way round.
double Limit(double value, double low, double high)
{
    if (value > high)
        return high;
    return value < low ? low : value;
}

} // namespace

double PIDController_Update(PidController& pid, double setpoint, double measurement)
{
    const double error = setpoint - measurement;
    pid.integrator += 0.5 * pid.ki * pid.sample_time * (error + pid.previous_error);
    pid.integrator = Limit(pid.integrator, pid.integrator_min, pid.integrator_max);

    // The derivative follows the measurement, not the error, so that a new setpoint gives no kick.
    if (const double divisor = 2 * pid.tau + pid.sample_time; divisor != 0) {
        const double change = 2 * pid.kd * (measurement - pid.previous_measurement);
        pid.differentiator = -(change + (2 * pid.tau - pid.sample_time) * pid.differentiator) / divisor;
    }

    pid.output = Limit(pid.kp * error + pid.integrator + pid.differentiator, pid.output_min, pid.output_max);
    pid.previous_error = error;
    pid.previous_measurement = measurement;
    return pid.output;
}

} // namespace common
