// The simulated sensors that the host attaches to GPIOs, as their models share them. Firmware thread, except the
// readings, which the host sets at any time.
//
// A sensor answers while the firmware's virtual clock runs (see clocks.h): it advances 1 us a pin read and by each busy
// wait, so a bit-banged driver decodes the answer at its nominal timing however fast the PC is.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace fw {

enum class SensorKind : uint8_t { None = 0, OneWireThermometer, HumiditySensor, UltrasonicTrigger, PulseSource };

inline constexpr int kSensorGpios = 48;

struct SensorPins {
    std::array<SensorKind, kSensorGpios> kind;
    std::array<int8_t, kSensorGpios> echo; // of an ultrasonic trigger; -1 none
};
extern SensorPins sensor_pins;

struct SensorReadings {
    std::atomic<int> t16;      // 1/16 degC
    std::atomic<int> h10;      // 0.1 %, 0 to 1000
    std::atomic<int> cm100;    // 0.01 cm; negative: no echo
    std::atomic<bool> present; // the thermometers and humidity sensors answer at all
    std::atomic<int> pulse_us;
};
extern SensorReadings sensor_readings;

// The line as the sensor holds it: low, high (a pull-up of its own), or neither.
void HoldLow(unsigned gpio, bool on);
void HoldHigh(unsigned gpio, bool on);

// The thermometer's side of a bus edge; `now` is the virtual clock.
void OneWireFall(unsigned gpio);
void OneWireRise(unsigned gpio);
void ResetThermometer(unsigned gpio);

// The sensors that answer a trigger with a timed waveform.
void HumidityFall(unsigned gpio);
void HumidityRelease(unsigned gpio);
void UltrasonicTriggerFall(unsigned gpio);
// On each read of the inputs.
void StepTimedSensors();
void StartPulseTrainIfDue();
void ForgetTimedSensors();

} // namespace fw
