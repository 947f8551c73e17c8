// The infra-red receiver's edge decoder, whose state the millisecond tick reads to finish a frame (ir_decoder.h).
// Tick thread, except where said.
#pragma once

#include <cstdint>

namespace fw {

// 0 closed, 1 waiting for a burst, 2 first edge seen, 3 Sony between bits, 4 Sony bit mark, 5 NEC after the lead
// mark, 7 NEC between bits, 8 NEC bit mark (or the frame complete).
extern volatile uint8_t IrState;
extern volatile int IrCount;
extern volatile int32_t IrBits; // Sony: bit n the nth received; NEC: the first received in bit 31

// Back to waiting, with no bits and the edge clock restarted.
void IrReset();
// Microseconds since the last edge.
uint32_t readIRclock();

// Closes the receiver and the keypad, as the full-screen editor needs before it starts. Firmware thread.
void UserInterruptsOff();

} // namespace fw
