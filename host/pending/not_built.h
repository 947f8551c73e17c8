#pragma once

#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/value.h"

namespace host {

inline void NotBuiltYet()
{
    SetInterpreterError("Not built yet");
}

} // namespace host
