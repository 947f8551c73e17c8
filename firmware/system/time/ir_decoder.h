// The millisecond tick's part of infra-red reception. The receiver (the IR statement) collects a frame's bits edge by
// edge; the tick notices when a frame is complete and hands its code to the program. Tick thread, except where said.
#pragma once

#include <cstdint>

#include "firmware/system/interrupts/interrupts.h"

namespace fw {

// Where IR dev, key, routine wants the codes: two variables, and the routine to run after each code. The IR statement
// sets them on the firmware thread and clears them when it closes the receiver.
inline constexpr uint8_t kIrDeviceIsFloat = 0x01;
inline constexpr uint8_t kIrCommandIsFloat = 0x02;
extern void* volatile IrDev;
extern void* volatile IrCmd;
extern volatile uint8_t IrVarType;
extern InterruptRoutine IrInterrupt;
extern volatile bool IrGotMsg; // a code has arrived since the routine last ran

void TickIrDecoder();

} // namespace fw
