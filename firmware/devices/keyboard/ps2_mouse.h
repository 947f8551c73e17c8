// The PS/2 mouse: always channel 2, its position and buttons in controller record 2, which DEVICE(MOUSE 2, ...) and the
// pointer read. Opened by its option at start-up or by MOUSE OPEN.
#pragma once

#include <cstdint>

namespace fw {

// The physical pins in use, 0 when none.
extern volatile int MOUSE_CLOCK, MOUSE_DATA;

// Opens the mouse on the option's pins, or on those that MOUSE OPEN stored; the parameter is always 0.
void initMouse0(int parameter);
void mouse0close();
// Whether the mouse is open.
bool MouseRunning();

// Interrupt work: a falling edge of the clock, with the levels of all pins.
void MNInterrupt(uint64_t levels);

// Every millisecond: the double-click timer.
void TickMouse();

} // namespace fw
