// RTC on the host interpreter: the DS3231 of the I2C Devices window as the board's real-time clock.
#pragma once

namespace host {

// RTC GETTIME | SETTIME ... | GETREG reg, var | SETREG reg, value
void StmtRtc();

// The registry index of the first DS3231, which is added at &H68 when there is none. -1, with the error raised,
// when there is no room for it.
int EnsureRtcDevice();

} // namespace host
