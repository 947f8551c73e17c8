// The state of ON PS2, which the console feeds and KX.PS2 reads.
#pragma once

#include <deque>
#include <string>

namespace host {

// Empty when the program has none; scan codes are then not queued.
inline std::string g_OnPs2Routine;

inline std::deque<int> g_Ps2Queue;

// The code for which the routine was last entered.
inline int g_Ps2Value = 0;

} // namespace host
