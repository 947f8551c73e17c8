// The two BASIC interrupts of the sprites. The dispatcher enters a routine that is set when its flag is, and clears it.
#pragma once

#include "firmware/system/interrupts/interrupts.h"

namespace fw {

extern InterruptRoutine COLLISIONInterrupt; // SPRITE INTERRUPT
extern bool CollisionFound;

extern InterruptRoutine STCollisionInterrupt; // SPRITE STINTERRUPT
extern bool STCollisionFound;

} // namespace fw
