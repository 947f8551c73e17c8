// Placeholders for the host interpreter's files.
#pragma once

#include "host/devices/models/drive_folders.h"

#include <string>

namespace host {

inline Drive g_CurrentDrive = kDriveA;
inline std::string ResolveBasicPath(const std::string& /*path*/)
{
    return "";
}
inline void DeleteSavedVars() {}
inline void ClearCommandHistory() {}

} // namespace host
