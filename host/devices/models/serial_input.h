// The software serial input (DEVICE SERIALRX) of a program on the core, as the scan of its text before the run
// found it, and what the Serial Terminal sends to the program.
#pragma once

#include <string>

namespace host {

inline int g_SerialRxPin = -1; // a GP number, or -1 for none
inline int g_SerialRxBaud = 9600;

// The bytes of a line that the Serial Terminal sends to a program on the core, one to a character: the core's device
// link puts them here for the core's answerer.
inline std::string g_SerialToCore;

} // namespace host
