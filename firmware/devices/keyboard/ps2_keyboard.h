// The PS/2 keyboard, the board's own keyboard when the keyboard option names one of the eight layouts. Its scan codes
// become console keys; the keys held are kept for KEYDOWN, and the raw codes for ON PS2.
#pragma once

#include <cstdint>

namespace fw {

// Start-up: listens to the keyboard and sets its LEDs and repeat rate.
void initKeyboard();

// Between statements and while the console waits: sends the LEDs after a lock key changed them.
void CheckKeyboard();

// Forgets the keys held, after a command that takes the keys for itself.
void clearrepeat();

// Interrupt work: a falling edge of the clock, with the levels of all pins.
void CNInterrupt(uint64_t levels);
// One byte from the keyboard.
void processcode(uint8_t byte);

void setLEDs(bool caps, bool num, bool scroll);

} // namespace fw
