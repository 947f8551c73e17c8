// What the ADC statement offers the rest of the firmware.
#pragma once

#include "firmware/system/interrupts/interrupts.h"

namespace fw {

// For the interrupt dispatcher: a background ADC START that has finished (its block is converted into the arrays
// first), or a buffer of ADC RUN that has filled.
InterruptRoutine AdcInterruptDue();
bool AdcInterruptPolled();

// KX.INFO(ADC): the ADC RUN buffer being filled, 1 or 2; 0 when none is.
int AdcBufferInUse();

// By END: the two capture channels stop.
void AbortAdcDma();

} // namespace fw
