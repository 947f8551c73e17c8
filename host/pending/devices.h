// Placeholders for the simulated devices.
#pragma once

#include "host/pending/not_built.h"
#include <string>

// clang-format off
namespace host {

// A pad on channel 3 or 4 is connected and is not of the PS4 type.
inline bool HasForeignGamepad()
{
    return false;
}
inline void StmtSpi() { NotBuiltYet(); }
inline void StmtSpi2() { NotBuiltYet(); }
inline void StmtOnewire() { NotBuiltYet(); }
inline void StmtTemprStart() { NotBuiltYet(); }
inline void StmtIr() { NotBuiltYet(); }
inline void StmtKeypad() { NotBuiltYet(); }
inline void StmtWs2812() { NotBuiltYet(); }
inline void StmtBitstream() { NotBuiltYet(); }
inline void StmtServo() { NotBuiltYet(); }
inline void StmtCamera() { NotBuiltYet(); }
inline void StmtWii() { NotBuiltYet(); }
inline void StmtGamepad() { NotBuiltYet(); }
inline void StmtMouse() { NotBuiltYet(); }
inline void StmtKeyboard() { NotBuiltYet(); }
inline void StmtDevice() { NotBuiltYet(); }
inline void FnSpi(InterpValue&) { NotBuiltYet(); }
inline void FnSpi2(InterpValue&) { NotBuiltYet(); }
inline void FnTempr(InterpValue&) { NotBuiltYet(); }
inline void FnDistance(InterpValue&) { NotBuiltYet(); }
inline void FnDevice(InterpValue&) { NotBuiltYet(); }
inline void FnKeydown(InterpValue&) { NotBuiltYet(); }
// To register in run/hooks.h: the resets of the SPI buses, keypad, IR and TEMPR, the service Gamepad, and the interrupts
// Keypad, Ir, Wii, Mouse and Gamepad.

} // namespace host
