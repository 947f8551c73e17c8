// Placeholders for the board picture, the pin model and the program scans for devices.
#pragma once

#include "host/devices/models/pins.h"
#include "host/pending/not_built.h"
#include <string>
#include <string_view>

// clang-format off
namespace host {

inline void ResetDeviceSimulations() {}
inline void OpenModulesForProgram() {}
inline std::string ScanProgramForSensors(std::string_view /*program*/, bool /*apply*/)
{
    return "";
}
inline std::string ScanProgramForCameraModel(std::string_view /*program*/)
{
    return "";
}
inline void StmtSetpin() { NotBuiltYet(); }
inline void StmtPinAssign() { NotBuiltYet(); }
inline void StmtPort() { NotBuiltYet(); }
inline void StmtPulse() { NotBuiltYet(); }
inline void StmtOneshot() { NotBuiltYet(); }
inline void StmtPwm() { NotBuiltYet(); }
inline void StmtSync() { NotBuiltYet(); }
inline void StmtAdc() { NotBuiltYet(); }
inline void StmtWatchdog() { NotBuiltYet(); }
inline void ListPinUsage() { NotBuiltYet(); }
inline void FnPin(InterpValue&) { NotBuiltYet(); }
inline void FnPort(InterpValue&) { NotBuiltYet(); }
inline void FnPulsin(InterpValue&) { NotBuiltYet(); }
inline void CheckProgramDevices(bool /*after_rescan*/) {}
// To register in run/hooks.h: the services Pulses, Oneshot, Counters, Heartbeat and Adc, the interrupts Pin and Adc,
// the resets of the ADC and ONESHOT, and WATCHDOG off at ResetTime::RunRequest.

} // namespace host
