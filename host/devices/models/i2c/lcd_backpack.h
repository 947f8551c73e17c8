// The character LCD on a PCF8574 I2C backpack, as the bytes that a program writes to it drive it. GUI thread only.
#pragma once

#include <cstdint>

namespace host {

// Follows one-byte writes to a PCF8574 backpack (P0 RS, P1 R/W, P2 E, P3 backlight, P4-P7 D4-D7) in 4-bit mode.
void DecodeI2cLcdByte(int64_t address, uint8_t byte);

} // namespace host
