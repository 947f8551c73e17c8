// GPS( ) of the host interpreter: the simulated receiver of the GPS window, read directly.
#pragma once

#include "host/interpreter/core/value.h"

#include <cstdint>

namespace host {

// OPTION GPS is set, or the program opened a COM port AS GPS.
bool IsGpsActive();

// Seconds since 1970 to a Julian day: 0 is 2440587.5.
double DateToJulianDay(int64_t date);

void FnGps(InterpValue& result);

} // namespace host
