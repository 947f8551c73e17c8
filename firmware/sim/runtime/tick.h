// The chip's interrupts: every millisecond the firmware is stopped between two instructions and the TickSteps of
// hooks.h run on a stack of their own.
#pragma once

#include <cstdint>

namespace platform {
struct Interruption;
}

namespace fw {

inline constexpr uint32_t kTickPeriodUs = 1000;

// Holds the interrupt work off; the calls nest. Unlike save_and_disable_interrupts, this leaves chip time running, and
// the ticks that fall meanwhile are made up for afterwards.
void host_irq_disable();
void host_irq_enable();
// Whether either of the two holds interrupt work off.
bool InterruptsHeldOff();

// True while the tick has pre-empted the firmware.
bool InInterruptWork();

// For a TickStep: once this tick is over, lets the firmware run for `us` microseconds (less than a tick), then calls
// `work` as interrupt work unless interrupts are off.
void FollowTickWith(void (*work)(), uint32_t us);

// Where the firmware was when the tick stopped it: an address in the core library.
uintptr_t InterruptedInstruction();

// One round of interrupt work.
void hw_irq_tick(uint64_t now);

// The firmware thread's handler.
void OnTickInterruption(const platform::Interruption& interruption);

} // namespace fw
