// Waits timed in processor cycles on the SysTick counter, for bit-banged protocols with interrupts off.
//
// Inside an interrupts-off section the simulated chip's time advances one cycle a SysTick access, so these must stay
// real loops on the counter: a sleep, or a counter read hoisted out of the loop, would put every edge in the wrong
// place.
#pragma once

#include <cstdint>

namespace fw {

// Cycles in `twentieths` of a microsecond at the present clock.
int64_t TicksFor20ths(double twentieths);
int64_t TicksForUs(double us);

// Waits about `ticks` cycles, less the overhead that the routine itself stands for at this clock speed. Longer waits
// than the counter holds are split.
void WaitTicks(int64_t ticks);
// The same without the speed correction, as the serial transmitter times itself.
void WaitTicksExactly(int64_t ticks);

} // namespace fw
