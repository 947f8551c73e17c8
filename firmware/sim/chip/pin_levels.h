// What the world outside the chip does to its pins, and the input levels that result.
#pragma once

#include <atomic>
#include <cstdint>

namespace fw {

// Any thread. The inputs follow at the next read or tick.
void DriveFromOutside(unsigned gpio, bool level);
void ReleaseOutsideDrive(unsigned gpio);

// The frequency of the square wave that the host feeds to the pin; 0 for none. It reaches only the edge interrupts and
// the PWM counters, never the input level.
double GeneratorHz(unsigned gpio);
void SetGeneratorHz(unsigned gpio, double hz);

// The pins that simulated sensors hold low or high; low wins, and neither affects an output.
extern std::atomic<uint64_t> qln_sens_low;
extern std::atomic<uint64_t> qln_sens_high;

// Recomputes the input registers from the outputs, outside drives, pull-ups, wires and sensors, and latches the edges.
// For the firmware and its interrupt work.
void qln_gpio_update_in();

} // namespace fw
