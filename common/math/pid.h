// One step of a PID controller whose settings and state live in a BASIC array.
#pragma once

namespace common {

// The fourteen elements of the array, in order.
struct PidController {
    double kp;
    double ki;
    double kd;
    double tau; // time constant of the derivative's low-pass filter, in seconds
    double output_min;
    double output_max;
    double integrator_min;
    double integrator_max;
    double sample_time; // seconds
    double integrator;
    double previous_error;
    double differentiator;
    double previous_measurement;
    double output;
};

inline constexpr int kPidElements = 14;
static_assert(sizeof(PidController) == kPidElements * sizeof(double));

// Returns the new output.
double PIDController_Update(PidController& pid, double setpoint, double measurement);

} // namespace common
