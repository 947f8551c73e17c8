// PAUSE, which lets interrupt routines run while it waits.
#pragma once

namespace fw {

// For the end of a program: a routine that never returned must not cut the next PAUSE short.
void ForgetInterruptedPause();

} // namespace fw
