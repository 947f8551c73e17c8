// What the user has done over the Display window, until the simulated keyboard and mouse take it.
#pragma once

namespace host {

// The USB usage code of the last key typed for a program on the host interpreter.
inline int g_LastKeyUsage = 0;

// Notches away from the user. Each engine's mouse takes its own count.
struct WheelNotches {
    int for_host = 0;
    int for_core = 0;
};

inline WheelNotches g_WheelNotches;

} // namespace host
