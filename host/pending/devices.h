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
inline void StmtWs2812() { NotBuiltYet(); }
inline void StmtBitstream() { NotBuiltYet(); }
inline void StmtCamera() { NotBuiltYet(); }
inline void StmtWii() { NotBuiltYet(); }
inline void StmtGamepad() { NotBuiltYet(); }
inline void StmtMouse() { NotBuiltYet(); }
inline void StmtKeyboard() { NotBuiltYet(); }
inline void StmtDevice() { NotBuiltYet(); }
inline void FnDevice(InterpValue&) { NotBuiltYet(); }
inline void FnKeydown(InterpValue&) { NotBuiltYet(); }
// To register in run/hooks.h: the service Gamepad, and the interrupts Wii, Mouse and Gamepad.

} // namespace host
