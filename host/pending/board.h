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
inline void CheckProgramDevices(bool /*after_rescan*/) {}

} // namespace host
