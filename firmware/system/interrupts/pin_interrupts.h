// SETPIN's interrupts on a change of level. The chip latches edges, so armed pins cost nothing while they are quiet.
#pragma once

#include "firmware/system/interrupts/interrupts.h"

namespace fw {

enum class PinEdge { Rising = 1, Falling = 2, Both = 3 };

struct PinInterrupt {
    int pin; // physical; 0 marks a free entry
    int last_level;
    InterruptRoutine routine;
    PinEdge edge;
};

constexpr int kMaxPinInterrupts = 10;
extern PinInterrupt inttbl[kMaxPinInterrupts];

// Makes the dispatcher watch, or stop watching, the edges of a physical pin.
void IntPinArm(int pin);
void IntPinDisarm(int pin);
void IntPinsClear();

// For the dispatcher.
bool PinEdgeLatched();
InterruptRoutine PinInterruptDue();

} // namespace fw
