// The host's monotonic millisecond clock. A test can put a clock of its own in its place, and so need not wait.
#pragma once

#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t Now() = 0;
    virtual void Sleep(int64_t milliseconds) = 0;
};

// Always above 0, so that 0 can stand for "no time set".
int64_t ElapsedMilliseconds();
void SleepMilliseconds(int64_t milliseconds);

// The PC's date and time as seconds since 1970: in UTC, and as the local wall clock shows it, with no zone.
int64_t UtcSeconds();
int64_t LocalWallClockSeconds();

// nullptr brings back the system's clock.
void UseClock(Clock* clock);

} // namespace platform
