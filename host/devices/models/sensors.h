// What the simulated sensors read, as the user sets them in the Pulse / Distance and Temperature / Humidity windows.
// Nothing of it is saved: every start of the host begins from the values below. All of it lives on the GUI thread.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// The chip's own sensor, in degrees Celsius, which PIN(TEMP) reads.
inline double g_SensorTemperature = 25;

struct SensorState {
    static constexpr int kNearestCm = 2;
    static constexpr int kFarthestCm = 400;
    static constexpr int kShortestPulseUs = 1;
    static constexpr int kLongestPulseUs = 20000;
    static constexpr double kColdest = -55;
    static constexpr double kHottest = 125;
    static constexpr int kNothingSent = -2;

    // An HC-SR04 ranger, read by DISTANCE( ).
    int distance_cm = 100;
    bool no_echo = false;

    // Any pulse source, read by PULSIN( ).
    int pulse_width_us = 1500;
    bool no_pulse = false;

    // The DS18B20 and the DHT22 / DHT11 share the temperature; "No sensor" silences both.
    double temperature = 21.5; // in quarter degrees from the slider
    double humidity = 50;      // per cent, in tenths
    bool no_sensor = false;

    // What the program read last, for each window; empty before the first reading.
    std::string distance_last_read;    // "DISTANCE on GP2"
    std::string temperature_last_read; // "TEMPR(GP5)"

    // Of a run on the core: so that the core is told of a new pulse width only once.
    int last_pulse_sent = kNothingSent;

    // Changes with every reading and every change of a value, so that the windows know when to redraw.
    uint64_t revision = 0;
};

inline SensorState g_SensorState;

// A statement read a sensor, or the user moved a value.
inline void NoteSensorRead(std::string& last_read, std::string text)
{
    last_read = std::move(text);
    ++g_SensorState.revision;
}

} // namespace host
