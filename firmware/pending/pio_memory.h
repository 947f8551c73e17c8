#pragma once

#include "firmware/system/interrupts/interrupts.h"

// clang-format off
namespace fw { // the ADC statement
inline InterruptRoutine AdcInterruptDue() { return nullptr; } // also completes the capture
inline bool AdcInterruptPolled() { return false; }
} // namespace fw (the ADC statement)
// clang-format on (ADC)

// clang-format off
namespace fw { // for firmware/system
inline int AdcBufferInUse() { return 0; } // KX.INFO(ADC): 1 or 2 under ADC RUN
} // namespace fw (for firmware/system)
// clang-format on
