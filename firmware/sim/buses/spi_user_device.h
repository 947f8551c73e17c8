// The analogue-to-digital converter that answers on an SPI controller a program has opened. Firmware thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fw {

// The controller's device (0 or 1), or -1 when the controller is the system's or the program has not opened it.
int qln_spi_user(int spi);
// A new conversation, as the controller is set up.
void qln_spi_user_open(int spi);
// Each byte of `tx` (or `fill` where it is null) gets an answer in `rx`, which may be null. The 16-bit form sends and
// answers in the low byte of each frame.
void qln_spi_user_xfer(int device, const uint8_t* tx, uint8_t fill, uint8_t* rx, size_t length);
void qln_spi_user_xfer16(int device, const uint16_t* tx, uint16_t fill, uint16_t* rx, size_t length);

} // namespace fw
