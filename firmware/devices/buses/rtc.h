// The battery-backed clock chip on the system I2C bus. Firmware thread.
#pragma once

namespace fw {

// Reads the chip into the firmware's clock. Quietly it only notes a failure (see RtcNotFound); otherwise a failure is
// "RTC not responding", raised in a program and printed at the prompt while OPTION RTC is on.
void RtcGetTime(bool quiet);

// The last quiet read failed.
bool RtcNotFound();

} // namespace fw
