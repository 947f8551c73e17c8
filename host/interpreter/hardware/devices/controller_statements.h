// The input controllers of the host interpreter, and the DEVICE statement that forwards to other device statements.
// The values come from the Wii controller and USB gamepad windows, the mouse over the Display window and the PC's
// keyboard.
#pragma once

#include "host/interpreter/core/value.h"

#include <string>

namespace host {

// WII [CLASSIC | NUNCHUCK] OPEN [sub [, mask]]  or  WII [CLASSIC | NUNCHUCK] CLOSE
void StmtWii();

// GAMEPAD INTERRUPT | HAPTIC | COLOUR | MONITOR | CONFIGURE ...
void StmtGamepad();

// MOUSE OPEN | CLOSE | SET | INTERRUPT ...
void StmtMouse();

// KEYBOARD ON | OFF
void StmtKeyboard();

// DEVICE WS2812 | BITSTREAM | LCD | KEYPAD | HUMID | SERIALOUT | SERIALTX ...; BITBANG is the same statement.
void StmtDevice();

// DEVICE(WII [CLASSIC] item), DEVICE(NUNCHUCK item), DEVICE(GAMEPAD n, item), DEVICE(MOUSE n, item)
void FnDevice(InterpValue& result);

// KEYDOWN(n)
void FnKeydown(InterpValue& result);

// The readers of DEVICE( ) after its first word. The Wii's is given the controller that was named.
void FnDeviceWii(InterpValue& result, int kind);
void FnDeviceGamepad(InterpValue& result);
void FnDeviceMouse(InterpValue& result);

// An item of DEVICE( ): a quoted text, trimmed, or a name; in upper case.
std::string ScanItemName();

} // namespace host
