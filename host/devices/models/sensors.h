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

// The DHT22 of the Temperature / Humidity window, as HUMID reads it.
struct SensorState {
    double temperature = 21.5; // degrees Celsius
    double humidity = 50;      // per cent
    bool no_sensor = false;    // HUMID then reads 1000 for both
    std::string temperature_last_read; // "HUMID GP5"
};
inline SensorState g_SensorState;

} // namespace host
