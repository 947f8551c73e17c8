// WATCHDOG on the host interpreter: a time-out that restarts the simulated board unless the program renews it.
#pragma once

#include <string>

namespace host {

// WATCHDOG OFF | WATCHDOG HW OFF | WATCHDOG [HW] timeout
void StmtWatchdog();

// Once a turn of the main loop, so that it fires while the program sleeps or waits too.
void CheckWatchdog();

// Whether the main loop must look again soon.
bool IsWatchdogArmed();

// Why the board restarts next: "S/W Watchdog" or "H/W Watchdog"; empty for a power-on. The autorun start moves it to
// the last restart reason, which KX.INFO(BOOT) and KX.WATCHDOG read.
inline std::string g_RestartReason;

} // namespace host
