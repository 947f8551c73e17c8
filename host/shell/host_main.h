// The life of the desktop program. Tests drive the three stages themselves.
#pragma once

#include <string>

namespace host {

inline constexpr char kProductTitle[] = "Quillon (Ver 1.2a)";

// Starts, runs the main loop until the user quits, and gives the exit code.
int RunHostMain(const std::string& program_path);

// Reads the settings, makes the windows and opens the named program, or else the last one.
void StartHost(const std::string& program_path);

// Saves the settings and closes everything.
void ShutdownRuntime();

} // namespace host
