#pragma once

#include "firmware/system/interrupts/interrupts.h"

// clang-format off
namespace fw { // for firmware/system
inline bool UserPIOActive() { return false; }
inline InterruptRoutine PioInterruptDue() { return nullptr; } // the FIFOs, then DMA receive, then DMA transmit
inline bool PioInterruptPolled() { return false; }
} // namespace fw (for firmware/system)
// clang-format on

// clang-format off
namespace fw { // the ADC statement
inline InterruptRoutine AdcInterruptDue() { return nullptr; } // also completes the capture
inline bool AdcInterruptPolled() { return false; }
} // namespace fw (the ADC statement)
// clang-format on (ADC)
