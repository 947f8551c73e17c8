// The system clock, with the core voltage and the flash timing that go with it.
#pragma once

#include <cstdint>

namespace fw {

// At start-up: switches to `Option.CPU_Speed`.
void StartSystemClock();

// Whether the PLL can make this clock.
bool CanMakeClock(int khz);

// The speed that the text asks for; raises an error for one that the chip or its PSRAM cannot run at.
int GetCpuSpeed(const uint8_t* text);

// Changes the clock until the next start, and re-times everything that depends on it.
void CPUSpeedRuntime(int khz);

} // namespace fw
