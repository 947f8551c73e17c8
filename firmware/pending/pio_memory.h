#pragma once

#include "firmware/system/interrupts/interrupts.h"

// clang-format off
namespace fw { // for firmware/system
inline bool UserPIOActive() { return false; }
inline InterruptRoutine PioInterruptDue() { return nullptr; } // the FIFOs, then DMA receive, then DMA transmit
inline bool PioInterruptPolled() { return false; }
} // namespace fw (for firmware/system)
// clang-format on
