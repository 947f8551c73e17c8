// The PWM slices that the firmware drives for itself, and the arithmetic that they share with PWM and SERVO.
#pragma once

#include <cstdint>

namespace fw {

inline constexpr int kNoSlice = -1;
// The clock of the step interrupt, while the stepper controller is initialised.
inline constexpr int kStepperSlice = 10;

// Closed to PWM and SERVO while they are not kNoSlice.
extern int BacklightSlice;
extern int CameraSlice;

// 8 or 12, by package.
int PwmSliceCount();

// The pin's slice, recording the pin as the one that carries that channel; 0 for a pin without PWM.
int getslice(int pin);

// Starts PWM on a pin that the caller has claimed, with the duty in percent, and tells its channel and slice.
void setpwm(int pin, int& channel, int& slice, double frequency, double duty);

// How a slice must count to give a frequency.
class PwmTiming {
public:
    // The divider is the smallest power of two with which a period fits the counter. "Invalid frequency" when none
    // does.
    explicit PwmTiming(double frequency);

    // How many counts of a period the duty, in percent, lasts.
    uint16_t Counts(double duty) const;
    uint16_t top() const { return top_; }
    void ApplyTo(int slice) const;

private:
    double frequency_;
    int halvings_ = 0;
    uint16_t top_;
};

// Whether PWM or SERVO has set the slice up; it may still wait for PWM SYNC.
bool SliceInUse(int slice);
void MarkSliceInUse(int slice);
void StopSlice(int slice);

// Stops the slice and switches its pins off, unless they are reserved at start-up.
void PWMoff(int slice);

} // namespace fw
