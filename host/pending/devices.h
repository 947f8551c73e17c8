// Placeholders for the simulated devices.
#pragma once

#include "host/pending/not_built.h"
#include <string>

// clang-format off
namespace host {
inline void StmtSpi() { NotBuiltYet(); }
inline void StmtSpi2() { NotBuiltYet(); }
inline void StmtOnewire() { NotBuiltYet(); }
inline void StmtTemprStart() { NotBuiltYet(); }
inline void StmtIr() { NotBuiltYet(); }
inline void StmtKeypad() { NotBuiltYet(); }
inline void StmtServo() { NotBuiltYet(); }
inline void FnSpi(InterpValue&) { NotBuiltYet(); }
inline void FnSpi2(InterpValue&) { NotBuiltYet(); }
inline void FnTempr(InterpValue&) { NotBuiltYet(); }
inline void FnDistance(InterpValue&) { NotBuiltYet(); }
// To register in run/hooks.h: the resets of the SPI buses, keypad, IR and TEMPR, and the interrupts Keypad and Ir.

} // namespace host
