// Gives the firmware's wild accesses the meaning that they have on the chip: the boot ROM's addresses can be read (as
// zeros), and anything else is a hard fault, which restarts the board and spares the host.
#pragma once

#include "platform/faults.h"

namespace fw {

// The fault handler. It takes faults of the firmware and of its interrupt work, and passes all others on.
bool veh(const platform::Fault& fault);

} // namespace fw
