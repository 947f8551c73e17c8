// The keyboards on I2C, both at address 0x1F: a plain one on the system bus, and the keyboard controller of the
// Slatewise hand-held, which also reports the battery and sets the keyboard and LCD backlights. Firmware thread.
#pragma once

namespace fw {

// One poll step. Quiet, a failure raises nothing (at start-up); the plain keyboard is asked on one phase and answers
// on the next when the system bus is on the first controller. The Slatewise poller ignores the phase.
void CheckI2CKeyboard(bool quiet, bool phase);
void CheckSlatewiseKeyboard(bool quiet, bool phase);

// A quiet poll of the plain keyboard failed at start-up.
bool I2CKeyboardNotFound();

// Read the backlight levels and keep a changed one in the options.
void CheckKbdBacklight();
void CheckLcdBacklight();

// Write a level; the reply word, or -1.
int set_kbd_backlight(int level);
int set_lcd_backlight(int level);

// Bits 8 to 14 the charge in percent, bit 15 charging; -1 when the controller does not answer.
int read_battery();
// The controller's firmware version, or -1.
int read_biosversion();

// At start-up, with no board recorded: a controller that reports a battery makes the board a Slatewise.
void TestSlatewise();

// Forgets the Slatewise keys held, with the other keyboards' (clearrepeat).
void ClearSlatewiseKeys();

} // namespace fw
