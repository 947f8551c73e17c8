// What the simulated sensors read, as the user sets them in their windows.
#pragma once

#include <string>

namespace host {

// The chip's own sensor, in degrees Celsius, which PIN(TEMP) reads.
inline double g_SensorTemperature = 25;

// The pulse that PULSIN( ) measures: an echo of an ultrasonic ranger, or any pulse source.
struct PulseSource {
    static constexpr int kLongestUs = 20000;
    int width_us = 1500;
    bool no_pulse = false;
    std::string last_read; // "PULSIN on GP3"
};
inline PulseSource g_PulseWindow;

} // namespace host
