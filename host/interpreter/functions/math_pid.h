// PID controllers whose settings and state live in a program's arrays, stepped by MATH(PID ...) and woken by a
// callback SUB at every sample interval.
#pragma once

#include "host/interpreter/core/value.h"

namespace host {

// MATH PID INIT | START | STOP ...; the scan position after the word PID.
void StmtMathPid();

// MATH(PID channel, setpoint, measurement); the scan position after the word PID.
void PidStep(InterpValue& result);

} // namespace host
