// The channels of MATH PID as a source of BASIC interrupts.
#pragma once

#include "firmware/interpreter/text.h"

namespace fw {

// The routine of the first channel whose time has come, which starts its next period; else null.
Text TakeDuePidRoutine();
bool AnyPidChannelActive();
void ClearPidChannels();

} // namespace fw
