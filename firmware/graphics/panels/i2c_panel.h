// The SSD1306 monochrome panel on the system I2C bus, at address 0x3C. Firmware thread.
#pragma once

#include <cstdint>

namespace fw {

// OPTION LCDPANEL SSD1306I2C | SSD1306I2C32, orientation [, column offset]; another kind of panel is left alone.
void ConfigDisplayI2C(const uint8_t* text);

// At start-up, and for GUI RESET LCDPANEL with `controller_only`, which keeps the picture.
void InitDisplayI2C(bool controller_only);

// One command, or up to 255 bytes of picture data. The outcome (see I2cOutcome); with `record` it is also KX.I2C.
int I2C_Send_Command(uint8_t command, bool record = false);
int I2C_Send_Data(const uint8_t* data, int length, bool record = false);

} // namespace fw
