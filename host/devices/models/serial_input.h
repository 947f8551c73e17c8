// The software serial input (DEVICE SERIALRX) of a program on the core, as the scan of its text before the run
// found it.
#pragma once

namespace host {

inline int g_SerialRxPin = -1; // a GP number, or -1 for none
inline int g_SerialRxBaud = 9600;

} // namespace host
