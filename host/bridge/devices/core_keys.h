// The PC's keys for a program on the core.
#pragma once

namespace host {

// A key typed for the running program: to the core's PS/2 keyboard when the program reads one, else to its USB
// keyboard. False when a run on the core takes neither, so that the host interpreter's program gets it.
bool SendKeyToCore(int character);

} // namespace host
