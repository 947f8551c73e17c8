// The pins that the options give to the system's own devices.
#pragma once

namespace fw {

// At start-up: reserves those pins, and brings each and its peripheral into the state that the driver expects.
void InitReservedIO();

// The device to which an option gives the pin, such as "LCD DC"; else "NOT KNOWN". Any thread.
const char* pinsearch(int pin);

} // namespace fw
