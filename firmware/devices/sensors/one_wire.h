// A bit-banged 1-Wire master on any pin, and the DS18B20 thermometers read through it. Firmware thread.
#pragma once

#include <cstdint>

namespace fw {

// KX.ONEWIRE: 1 when a device answered the last bus reset.
extern int kxOWvalue;

// The slots, on a physical pin that is already set up as the bus.
bool ow_reset(int pin);
void ow_writeBit(int pin, bool bit);
bool ow_readBit(int pin);

// The running CRC-8 of a device search over the ROM bytes read so far: setcrc8 starts it, docrc8 adds a byte and
// gives the new value, which is 0 after a whole ROM code.
void setcrc8(uint8_t value);
uint8_t docrc8(uint8_t value);

} // namespace fw
