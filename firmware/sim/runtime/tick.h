// The chip's interrupts: every millisecond the firmware is stopped between two instructions and the TickSteps of
// hooks.h run on a stack of their own.
#pragma once

#include <cstdint>

namespace fw {

// Holds the interrupt work off; the calls nest. Unlike save_and_disable_interrupts, this leaves chip time running.
void host_irq_disable();
void host_irq_enable();

// True while the tick has pre-empted the firmware. Only for the firmware and its interrupt work.
bool InInterruptWork();

// For a TickStep: once this tick is over, lets the firmware run for `us` microseconds (less than a tick), then calls
// `work` as interrupt work unless interrupts are off.
void FollowTickWith(void (*work)(), uint32_t us);

// One round of interrupt work.
void hw_irq_tick(uint64_t now);

// For the boot loop, on the firmware thread.
bool StartTicks();
void StopTicks();
void ResetTickState();
// For a jump that lands in the firmware's own code.
void AbandonInterruptWork();

} // namespace fw
