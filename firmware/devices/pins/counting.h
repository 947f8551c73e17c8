// The inputs that count edges: FIN, PIN and CIN on the four pins of OPTION COUNT, and FFIN on pin 2.
#pragma once

#include <cstdint>

#include "firmware/devices/pins/pin_config.h"

namespace fw {

inline constexpr int kFastCounterPin = 2;
inline constexpr int kFastCounterSlice = 0;

// 0 to 3, or -1 for a pin that cannot count.
int CountingPinIndex(int pin);

// For ExtCfg.
void StartCounting(int pin, PinMode mode, int option);
void StartFastCounting(int gate_ms);
void StopCounting(int pin);

// A counter's count, or the edges or milliseconds of the last completed measurement.
int64_t RawCount(int pin);
void SetCount(int pin, int64_t count);
// Hertz for FIN and FFIN, milliseconds for PIN.
double Measurement(int pin);

// For the 1 ms timer.
void TickCountingInputs();

} // namespace fw
