// The sources of BASIC interrupts, in their order of priority. For the dispatcher.
#pragma once

#include "firmware/system/interrupts/interrupts.h"

namespace fw {

// The routine of the first source that is due, which has then been acknowledged; null for none.
InterruptRoutine FirstDueRoutine();

// Whether any source that has no signal of its own is still attached.
bool AnySourceIsPolled();

} // namespace fw
