// A project is a folder with a .qlnproj file, which names its main program and gives it a drive A: of its own.
#pragma once

#include <string>

namespace host {

// The open project's file, or empty.
inline std::string g_ProjectFile;

// With its closing "/"; empty when no project is open.
std::string GetProjectFolder();

// Switches drive A: and, if asked, opens the main program. False when the file cannot be read.
bool OpenProjectFolder(const std::string& project_file, bool open_main);

// Records the editor's program as the project's main one, if it lies in the project's folder.
void SaveProjectMainFile();

} // namespace host
