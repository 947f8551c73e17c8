// The PWM slices that the firmware drives for itself, and the arithmetic that they share with PWM and SERVO.
#pragma once

namespace fw {

inline constexpr int kNoSlice = -1;

// Closed to PWM and SERVO while they are not kNoSlice.
extern int BacklightSlice;
extern int CameraSlice;

// 8 or 12, by package.
int PwmSliceCount();

// The pin's slice, recording the pin as the one that carries that channel; 0 for a pin without PWM.
int getslice(int pin);

// Starts PWM on a pin that the caller has claimed, with the duty in percent, and tells its channel and slice.
void setpwm(int pin, int& channel, int& slice, double frequency, double duty);

// Stops the slice and switches its pins off, unless they are reserved at start-up.
void PWMoff(int slice);

} // namespace fw
