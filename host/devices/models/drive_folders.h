// The PC folders that stand for the board's drives: A:, its flash file system, and B:, its SD card.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace host {

inline constexpr size_t kMaxRecentDriveFolders = 8;

// Every folder here ends in "/".
struct DriveFolder {
    std::string folder;                  // in use; a project may have put its own here
    std::string current_directory = "/"; // begins and ends with "/"
    std::string chosen;                  // the user's setting; empty for the default
    std::vector<std::string> recent;     // earlier choices, newest first
};

enum Drive { kDriveA, kDriveB };

inline std::array<DriveFolder, 2> g_DriveFolders;

// "Drive A/" or "Drive B/" beside the program.
std::string DefaultDriveFolder(Drive drive);

// Give the drive a folder that exists, falling back to the default and then to one under the user's documents.
// Drive A: keeps a folder that it cannot create, so that files are never written to an unexpected place.
void EnsureDriveAFolder();
void EnsureDriveBFolder();

// Switches the drive without recording a choice, as a project does. An empty folder means the default.
void UseDriveFolder(Drive drive, const std::string& folder);

// Switches the drive and records the folder as the user's choice and as a recent one.
void ChooseDriveFolder(Drive drive, const std::string& folder);

} // namespace host
