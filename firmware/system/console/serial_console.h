// The console's two cables: the USB serial port, and a UART (OPTION SERIAL CONSOLE). Output enters through
// `SerialConsolePutC` of console.h.
#pragma once

namespace fw {

// Sets that UART up and installs its interrupt handler. Its pins are reserved with the other system pins.
void StartSerialConsole();

// Waits until the UART has sent everything, unless interrupts are masked.
void DrainSerialConsole();

// Moves what has arrived on the USB port into the console ring, as far as there is room.
void PollUsbConsole();

} // namespace fw
