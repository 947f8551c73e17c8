// The reset of the simulated board when a program is loaded, replaced, closed or started afresh.
#pragma once

namespace host {

// Forgets the program's variables, puts every slider back to 0 V and every pin but the OPTIONs' off.
void ResetDeviceSimulations();

} // namespace host
