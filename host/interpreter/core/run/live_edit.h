// Lets a paused run go on in a program that was edited meanwhile.
#pragma once

#include <string>

namespace host {

// The editor's text from which the run's line table was made. PrepareRun compares the editor with it.
inline std::string g_PreparedText;

} // namespace host
