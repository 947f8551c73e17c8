// The background poll of the firmware thread: console input, keyboards, touch, sound and the slow I2C devices.
#pragma once

#include "firmware/system/interrupts/statement_flags.h"

namespace fw {

// Call it in every loop that waits. It reads the clock, and does nothing more if it ran within the last 100 us.
void routinechecks();

// Set by each tick and cleared by `routinechecks`, so that the statement loop can poll without reading the clock.
inline constexpr volatile bool& RoutineChecksDue = StatementChecks.routine_checks_due;

} // namespace fw
