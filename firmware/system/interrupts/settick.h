// SETTICK's four periodic interrupts.
#pragma once

#include "firmware/system/interrupts/interrupts.h"

namespace fw {

// Every millisecond, as interrupt work.
void TickSetTicks();

InterruptRoutine SetTickDue();
void ClearSetTicks();

} // namespace fw
