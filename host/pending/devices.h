// Placeholders for the simulated devices.
#pragma once

#include "host/pending/not_built.h"
#include <string>

// clang-format off
namespace host {
inline void ListSystemI2cDevices() { NotBuiltYet(); }

// A pad on channel 3 or 4 is connected and is not of the PS4 type.
inline bool HasForeignGamepad()
{
    return false;
}
inline void StmtI2c() { NotBuiltYet(); }
inline void StmtI2c2() { NotBuiltYet(); }
inline void StmtHumid() { NotBuiltYet(); }
inline void StmtRtc() { NotBuiltYet(); }
inline void StmtLcd() { NotBuiltYet(); }
inline void StmtI2clcd() { NotBuiltYet(); }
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
inline void FnI2cStatus(InterpValue&) { NotBuiltYet(); }
// To register in run/hooks.h: the resets of the I2C buses, the service Gamepad, and the interrupts Wii, Mouse,
// Gamepad, I2cSlaveReceive and I2cSlaveTransmit.

} // namespace host
