// The firmware core's I2C transfers, which stop inside the core until the host answers them from the simulated
// devices, and the character LCD that the core drives on its pins or through an I2C backpack. GUI thread only.
#pragma once

#include <cstdint>

namespace host {

// Answers the transfers that wait, up to 64 in one call, and logs each on the bus monitor.
void AnswerCoreI2cRequests();

// Follows one-byte writes to a PCF8574 backpack (P0 RS, P1 R/W, P2 E, P3 backlight, P4-P7 D4-D7) in 4-bit mode.
void DecodeI2cLcdByte(int64_t address, uint8_t byte);

// Takes the bytes that the core's LCD pins latched into the LCD model.
void PollCoreCharLcd();

} // namespace host
