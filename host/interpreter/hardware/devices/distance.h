// DISTANCE( ) of the host interpreter: the HC-SR04 ranger of the Pulse / Distance window. No timing is simulated.
#pragma once

#include "host/interpreter/core/value.h"

namespace host {

// DISTANCE(trig [, echo]): the window's distance in cm, or -1 with "No echo" ticked.
void FnDistance(InterpValue& result);

} // namespace host
