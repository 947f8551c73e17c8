// Keeps deep recursion from running off the firmware's stack. Firmware thread only.
#pragma once

#include <cstdint>

#include "firmware/interpreter/stack_guard.h"

#pragma GCC visibility push(hidden)

namespace fw {

// Sets the two limits of stack_guard.h, and paints the unused stack so that its deepest use can be found later.
void StackPaintCore0();
int StackPeakBytes();

// Prints the warning about a near miss, once.
void ReportStackNearMiss();

} // namespace fw

#pragma GCC visibility pop
