// The file behind the program in the editor.
#pragma once

#include <string>

namespace host {

// Empty while the program is untitled.
inline std::string g_ProgramPath;

// The editor's text differs from the file's.
inline bool g_ProgramModified = false;

} // namespace host
