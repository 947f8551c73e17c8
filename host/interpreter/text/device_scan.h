// What a program's text says about the simulated devices it will use, found without running it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

enum class SensorKind { None = 0, Thermometer = 1, Humidity = 2, Ranger = 3, PulseSource = 4 };

// A sensor on pins that the program's text writes out, for the firmware core's simulated sensors.
struct ProgramSensor {
    int pin = -1;
    SensorKind kind = SensorKind::None;
    int echo = -1; // a ranger's echo pin; -1 for the other kinds
};

inline std::vector<ProgramSensor> g_ProgramSensors;

// Finds the pins of the program's sensors. With `apply`, adds them to g_ProgramSensors.
// Gives a warning when a sensor's pin is not written out, which the core's sensors need.
std::string ScanProgramForSensors(std::string_view program, bool apply);

// Before a run on the core: its sensors into g_ProgramSensors, its software serial input and the port of its GPS.
void ScanProgramForCoreDevices(std::string_view program);

bool ProgramUsesCamera(std::string_view program);

// Why a core with a camera or without one (`core_has_camera`) cannot run the program's camera; empty when it can, or
// when the program uses none.
std::string ScanProgramForCameraModel(std::string_view program, bool core_has_camera);

// Marks the PWM pins that SERVO drives and notes the serial ports that OPEN names. With `report`, the Serial
// Terminal hears of the ports. The lines' arguments are worked out only when that cannot run any of the program.
void CheckProgramDevices(bool report);

// Whether the text names GP n, as "GP15" names 15 but not 1.
bool ProgramNamesGpPin(std::string_view program, int gp);

} // namespace host
