// The host interpreter's statements and functions on single pins and groups of them. Each reads its arguments from
// the scan position, which the dispatcher leaves after the keyword (a function's before its bracket).
#pragma once

#include "host/interpreter/core/value.h"

#include <cstdint>

namespace host {

// setpin.cpp
void StmtSetpin();
void StmtPinAssign();
// An output's new level, with the display told when it changed.
void SetOutputLevel(int gp, bool level);

// pin_inputs.cpp
void FnPin(InterpValue& result);
// GP25 blinks once a second from now on.
void StartHeartbeat();

// port_pwm_sync.cpp
void StmtPort();
void FnPort(InterpValue& result);
void StmtPwm();
void StmtSync();
// The slice's counter wrap for the frequency at the simulated 200 MHz; 1, with nothing changed, for a bad argument.
int SetPwmFrequency(int slice, double frequency);
int GetPwmWrap(int slice);

// pulses.cpp
void StmtPulse();
void StmtOneshot();
void FnPulsin(InterpValue& result);
// Whether an armed ONESHOT uses the pin, which PIN( ) may then not read.
bool IsOneshotPin(int gp);
// The trigger input changed to `level` while a program runs.
void OnOneshotTriggerLevel(int gp, bool level);

} // namespace host
