#pragma once

#include "firmware/system/interrupts/interrupts.h"

// clang-format off
namespace fw { // for firmware/system
inline InterruptRoutine AdcInterruptDue() { return nullptr; } // also completes the capture
inline bool AdcInterruptPolled() { return false; }
} // namespace fw (for firmware/system)
// clang-format on
