// The text of qln_dbg_vars: a line for each variable and member, with its name, type, value and scope between tabs.
#pragma once

#include <string>

namespace fw {

// Only the scalars go back in time; arrays and structures are listed as they are.
std::string ListVariablesForDebugger(int lines_back);

} // namespace fw
