// The background poll of the firmware thread: console input, keyboards, touch, sound and the slow I2C devices.
#pragma once

#include "firmware/interpreter/statement_flags.h"

namespace fw {

// Call it in every loop that waits. It reads the clock, and does nothing more if it ran within the last 100 us.
void routinechecks();

// RoutineChecksDue, which the tick sets so that the statement loop can poll without reading the clock, is in
// statement_flags.h.

} // namespace fw
