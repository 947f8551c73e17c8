// What the rest of the firmware needs of the displays: configuring one, bringing it up, and a few direct commands.
#pragma once

#include "firmware/graphics/panels/panel_table.h"
#include "firmware/storage/spi/system_spi.h"

#include <cstdint>

namespace fw {

// OPTION LCDPANEL: each takes the text after the keyword and, if it names a display of its kind, records that in
// `Option`. Otherwise it leaves `Option.DISPLAY_TYPE` alone.
void ConfigDisplaySPI(const uint8_t* text);
void ConfigDisplayVirtual(const uint8_t* text);
void ConfigDisplaySSD(const uint8_t* text);

// At start-up; each does nothing unless the configured display is of its kind.
void InitDisplaySSD();
void InitDisplaySPI(bool controller_only); // true for GUI RESET LCDPANEL
void InitDisplayVirtual();

// OPTION LCDPANEL USER: the program's KX.USER_RECTANGLE and KX.USER_BITMAP become the display, at once.
void InitDisplayUser(int width, int height);

// For the initialiser of the I2C panels: the drivers that draw a monochrome panel in memory.
void InstallMonoPanelDriver();

// OPTION LCD320: a large 16-bit SSD1963 panel as a 320 x 240 display.
extern bool screen320;
void StartMode320();
void clear320();

// The panel row shown at the top, on panels whose controller scrolls.
extern int ScrollStart;

// When a program starts: undoes the controller's scrolling.
void ResetPanelScroll();

// One byte to an SPI panel, and one word to a parallel panel.
void spi_write_command(uint8_t command);
void spi_write_data(uint8_t data);
void WriteComand(int command);
void WriteData(int data);

// Deselects a device on the system SPI bus by its physical pin; 0 does nothing.
void ClearCS(int pin);

void SetBacklightSSD1963(int percent);
extern int display_backlight; // that percentage divided by 5

// The GP numbers of an SPI panel's lines, set when the pins are reserved at start-up.
extern int LCD_CD_PIN, LCD_CS_PIN, LCD_Reset_PIN;

} // namespace fw
