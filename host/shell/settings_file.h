// Quillon.ini: read once at the start and written once at the end. Each feature binds its own keys
// (toolkit/settings.h).
#pragma once

#include <string>

namespace host {

void LoadSettings();
void SaveSettings();

// The saved folder of drive A: if it has gone, which is reported once.
std::string TakeMissingDriveAFolder();

// Why the settings file was not read, when it was there but could not be read or was far too large; reported once.
std::string TakeSettingsRefusal();

} // namespace host
