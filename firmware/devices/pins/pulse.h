// PULSE's outputs that end in the background.
#pragma once

namespace fw {

// For the 1 ms timer.
void TickPulses();

} // namespace fw
