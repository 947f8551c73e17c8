// The 1 ms tick, the counters that it keeps, and the firmware's waits.
// The tick is interrupt work: it may fall between any two instructions of the firmware thread.
#pragma once

#include <cstdint>

namespace fw {

extern volatile int64_t mSecTimer; // since the chip started

// Counted up every millisecond; their users read and reset them.
extern volatile uint32_t AHRSTimer, InkeyTimer, ds18b20Timer, GPSTimer, I2CTimer, ClassicTimer, NunchuckTimer;
extern volatile uint32_t MouseTimer, TouchTimer;
extern volatile uint32_t CursorTimer;  // 0 to 1000, then round again
extern volatile uint32_t SecondsTimer; // 0 to 999

// Counted down to 0, where they stay.
extern volatile uint32_t Timer1, Timer2, Timer3, Timer4, Timer5;
extern volatile uint32_t clocktimer; // until the RTC is read again
extern volatile uint32_t KeyCheck, LcdBlCheck, KbdBlCheck;
extern volatile uint32_t diskchecktimer; // runs only while an SD card is configured
extern volatile uint32_t PanelRefreshTimer; // until a buffered panel is sent what changed

// Restart the firmware when they run out; 0 is off.
extern volatile uint32_t WDTimer;      // WATCHDOG
extern volatile uint32_t ScrewUpTimer; // the time-out of EXECUTE

// WATCHDOG HW. The simulated chip's watchdog never runs out by itself, so the tick counts for it.
void StartHardwareWatchdog(uint32_t milliseconds);

// Starts the tick, or starts it afresh, with `mSecTimer` set from the microsecond clock.
void StartTick();

// Brings the timers up to the microsecond clock, after interrupts were masked for a while.
void CatchUpTimers();

// Suspends and resumes the tick's work, except for `mSecTimer`, while a statement changes what the tick reads.
void mT4IntEnable(bool enable);

// Waits at least this long; a wait of 500 us or more keeps the network serviced.
void uSec(int microseconds);

} // namespace fw
