// WATCHDOG on the host interpreter: a time-out that restarts the simulated board unless the program renews it.
#pragma once

namespace host {

// WATCHDOG OFF | WATCHDOG HW OFF | WATCHDOG [HW] timeout
void StmtWatchdog();

// Once a turn of the main loop, so that it fires while the program sleeps or waits too.
void CheckWatchdog();

// Whether the main loop must look again soon.
bool IsWatchdogArmed();

// The board's start stops it too.
void StopWatchdog();

} // namespace host
