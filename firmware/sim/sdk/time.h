// Time and waits. Every wait runs the reboot check.
#pragma once

#include <cstdint>

namespace fw {

// Microseconds since the core started; virtual time while a simulated sensor answers.
uint64_t time_us_64();
// Always the PC's clock.
uint32_t time_us_32();

// These two only advance the clock while a simulated sensor answers.
void busy_wait_us(uint64_t us);
void busy_wait_us_32(uint32_t us);

void busy_wait_ms(uint32_t ms);
void busy_wait_until(uint64_t us);
void sleep_us(uint64_t us);
void sleep_ms(uint32_t ms);

// The body of every spin loop: without it a reboot or a stop cannot end the loop.
void tight_loop_contents();

// A wait that exists only so that real hardware can settle. It is skipped unless QLN_SKIP_SETTLING=0 in the
// environment asks for it.
void WaitForHardware(uint64_t us);

} // namespace fw
