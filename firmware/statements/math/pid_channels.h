// The PID controllers of MATH, each of which calls a BASIC interrupt routine at its own rate.
#pragma once

#include "firmware/interpreter/text.h"

namespace fw {

// MATH PID ... and MATH(PID channel, setpoint, measurement), from behind the word PID.
void MathPidCommand(Text arguments);
void MathPidStep(Text arguments);

// The routine of the first channel whose time has come, which starts its next period; else null.
Text TakeDuePidRoutine();
bool AnyPidChannelActive();
void ClearPidChannels();

} // namespace fw
