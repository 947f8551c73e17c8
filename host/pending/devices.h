// Placeholders for the simulated devices.
#pragma once

#include "host/pending/not_built.h"
#include <string>

// clang-format off
namespace host {
inline void ListSystemI2cDevices() { NotBuiltYet(); }
inline void StmtI2c() { NotBuiltYet(); }
inline void StmtI2c2() { NotBuiltYet(); }
inline void StmtSpi() { NotBuiltYet(); }
inline void StmtSpi2() { NotBuiltYet(); }
inline void StmtOnewire() { NotBuiltYet(); }
inline void StmtTemprStart() { NotBuiltYet(); }
inline void StmtHumid() { NotBuiltYet(); }
inline void StmtRtc() { NotBuiltYet(); }
inline void StmtIr() { NotBuiltYet(); }
inline void StmtKeypad() { NotBuiltYet(); }
inline void StmtLcd() { NotBuiltYet(); }
inline void StmtI2clcd() { NotBuiltYet(); }
inline void StmtServo() { NotBuiltYet(); }
inline void FnSpi(InterpValue&) { NotBuiltYet(); }
inline void FnSpi2(InterpValue&) { NotBuiltYet(); }
inline void FnTempr(InterpValue&) { NotBuiltYet(); }
inline void FnDistance(InterpValue&) { NotBuiltYet(); }
inline void FnI2cStatus(InterpValue&) { NotBuiltYet(); }
// To register in run/hooks.h: the resets of the buses, keypad, IR and TEMPR, and the interrupts
// Keypad, Ir, I2cSlaveReceive and I2cSlaveTransmit.

} // namespace host
