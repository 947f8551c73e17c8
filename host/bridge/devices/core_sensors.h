// The simulated sensors of the core, which the bridge keeps up to date with their windows' readings.
#pragma once

namespace host {

// Sends the window's readings to the core's sensors: on every pass of a run on the core, and once before it; the
// pulse width only when it has changed since the core was last told.
void PumpCoreSensors();

} // namespace host
