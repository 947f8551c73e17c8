// The OPTIONs that give pins to the system devices of the simulated board: they last across runs, as options do on
// the board, and SETPIN cannot take their pins. Each reads its arguments from the scan position after its keywords.
#pragma once

namespace host {

// OPTION SYSTEM SPI clk, mosi, miso | DISABLE
void StmtOptionSystemSpi();
// OPTION SYSTEM I2C sda, scl [, SLOW | FAST] | DISABLE
void StmtOptionSystemI2c();
// OPTION SDCARD cs [, clk, mosi, miso] | DISABLE
void StmtOptionSdcard();
// OPTION AUDIO [SPI | VS1053 | I2S] pin, pin ... | DISABLE
void StmtOptionAudio();
// OPTION GPS tx, rx [, baud] | DISABLE
void StmtOptionGps();

// After any change of the option pins: the pins take their roles, and the activity log says what is kept.
void ApplyOptionPins();

// When the simulated board is erased: every OPTION back to its power-on value.
void ResetBoardOptions();

} // namespace host
