// The PID controllers of MATH, each of which calls a BASIC interrupt routine at its own rate.
#pragma once

#include "firmware/interpreter/text.h"
#include "firmware/system/statement_calls.h"

namespace fw {

// MATH PID ... and MATH(PID channel, setpoint, measurement), from behind the word PID.
void MathPidCommand(Text arguments);
void MathPidStep(Text arguments);

// TakeDuePidRoutine, AnyPidChannelActive and ClearPidChannels, which the interrupt sources and the pins call too,
// are declared in firmware/system/statement_calls.h.

} // namespace fw
