// A matrix keypad, scanned between statements while a program has it open. Firmware thread.
#pragma once

#include "firmware/system/interrupts/interrupts.h"

namespace fw {

// KEYPAD CLOSE, and what the end of a program and the editor do: the pins go off and the keypad is forgotten.
void KeypadClose();

// For the interrupt dispatcher: the routine when a scan has stored a key. The scan runs on every 64th call.
InterruptRoutine KeypadInterruptDue();
bool KeypadInterruptPolled();

} // namespace fw
