// The folders in which Quillon keeps its own files.
#pragma once

#include <filesystem>

namespace platform {

// Holds commands/, x64/, the flash images and the default drives. It is the executable's folder unless
// SetProgramFolder has named another, as tests do to give each process its own.
std::filesystem::path ProgramFolder();
void SetProgramFolder(const std::filesystem::path& folder);

// The user's settings: "Quillon" under XDG_CONFIG_HOME. It may not exist yet.
std::filesystem::path SettingsFolder();

std::filesystem::path HomeFolder();

// The desktop's documents folder (XDG user directories), or the home folder when it names none.
std::filesystem::path DocumentsFolder();

} // namespace platform
