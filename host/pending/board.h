// Placeholders for the board picture, the pin model and the program scans for devices.
#pragma once

#include <string>
#include <string_view>

namespace host {

inline void BuildBoardPinMap() {}
inline void DrawBoardPanel() {}
inline void ResetPinStates() {}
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

} // namespace host
