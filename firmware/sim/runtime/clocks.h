// The simulation's clocks.
//
// Host time is the PC's clock, in microseconds since qln_init. Chip time, in nanoseconds, times bit-banged edges: while
// interrupts are off it advances only by SysTick counts, however slowly the PC runs the code. Virtual time stands in
// for host time while a simulated sensor answers: it advances by 1 us a read and by each busy wait, so the firmware's
// timing loops see the waveform at its nominal speed. The firmware and its interrupt work each have their own virtual
// time. The firmware's own time leaves out what the PC gives to other work, for measuring what the firmware times by
// its own waits.
#pragma once

#include <cstdint>

namespace fw {

// Any thread.
uint64_t host_time_us();
// Waits, running the reboot check; returns the time read last. The last millisecond or two are spun.
uint64_t host_sleep_us(uint64_t us);
// On the firmware thread, gives the processor away for up to 1 ms; elsewhere does nothing.
void host_idle();
// Sleeps for at most `us`, the tick cutting it short. The firmware's own time counts the firmware's sleeps.
void IdleAtMost(uint32_t us);

// On the firmware thread, for timing what the firmware does between two of its instructions: the time that it has
// spent running outside its interrupt work, and idling. Neither the PC giving the processor to others nor a late tick
// catching up moves it on. Interrupt work reads the time at which it stopped the firmware.
uint64_t FirmwareOwnTimeUs();
// The same, at most this much ahead and never going back, for code that reads it at every pin edge: mostly without the
// system call that an exact read costs.
inline constexpr uint64_t kRoughOwnTimeSlackUs = 50;
uint64_t FirmwareOwnTimeRoughUs();
// For the tick, around each piece of interrupt work.
void InterruptWorkBegins();
void InterruptWorkEnds();

double qln_chip_ns();
// For the outermost save_and_disable_interrupts and its restore_interrupts; the calls nest.
void FreezeChipTime();
void ThawChipTime();
bool ChipTimeIsFrozen();

void qln_svt_begin();
// Waits for host time to catch up, unless the virtual clock is more than 200 ms ahead.
void qln_svt_end();
// The virtual clock inside a section, else host time.
uint64_t qln_svt_now();
bool qln_svt_on();
// Inside a section, moves the virtual clock on and tells the VirtualTimeHooks; returns the new time.
uint64_t AdvanceVirtualTime(uint64_t us);

// For interrupt work that replays an edge: time_us_64 answers `us` until the override is cleared.
void SetEdgeTime(uint64_t us);
void ClearEdgeTime();

// The edge time, else virtual time (which the read advances), else host time.
uint64_t FirmwareTimeUs();

// For qln_init: host time starts again at 0.
void RestartTimeBase();

} // namespace fw
