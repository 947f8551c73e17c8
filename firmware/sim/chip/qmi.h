// The RP2350's memory interface, whose direct mode answers the PSRAM's identification command.
#pragma once

#include "firmware/sim/chip/registers.h"

namespace fw {

// Acts on the previous access and returns the registers; call it for every access.
QmiRegisters& qln_qmi();

} // namespace fw
