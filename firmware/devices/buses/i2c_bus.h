// The two I2C controllers as masters: the program's buses (I2C and I2C2) and the system bus that the options give to
// the clock, the display, the touch controller, the keyboards and the Wii controllers. Firmware thread.
#pragma once

#include <cstdint>

#include "firmware/system/interrupts/interrupts.h"

namespace fw {

// KX.I2C: the outcome of the last transfer that records one.
enum I2cOutcome : int { kI2cOk = 0, kI2cNoDevice = 1, kI2cTimedOut = 2 };
extern int kxI2Cvalue;

// The staging buffer of every master write and of the slave transfers.
inline constexpr int kI2cSendBufferSize = 256;
extern uint8_t I2C_Send_Buffer[kI2cSendBufferSize];

// One transfer on the system bus (a stop follows). With `record` the outcome becomes KX.I2C.
int GeneralSend(int address, int length, const uint8_t* source, bool record);
int GeneralReceive(int address, int length, uint8_t* destination, bool record);
// The clock's transfer: the lengths given, a write of the staged bytes then a read; true on success. KX.I2C stays.
bool DoRtcI2C(int address, int send_length, int receive_length, uint8_t* destination);

// Register access on the system bus; each records its outcome.
uint8_t readRegister8(int address, uint8_t reg);
uint32_t readRegister32(int address, uint8_t reg);
uint8_t read8Register16(int address, uint16_t reg);
void readNRegister16(int address, uint16_t reg, uint8_t* destination, int count);
int WriteRegister8(int address, uint8_t reg, uint8_t value);
int Write8Register16(int address, uint16_t reg, uint8_t value);

// Whether the options gave one controller to the system bus.
bool HasSystemI2c();

// Start-up: the system bus is open on this controller with this master time-out.
void OpenSystemI2c(int block, int timeout_ms);
// For LIST SYSTEM I2C: a one-byte read is acknowledged.
bool SystemI2cDeviceAnswers(int address);
// A program's transfer has kept the system bus (no stop yet), so background traffic must wait.
bool SystemI2CBusHeld();

// Sets the first controller's master time-out, as the display's transfers leave it.
void SetI2cTimeout(int block, int timeout_ms);

// The slave routines of bus 0 (receive, then send) and then bus 1.
InterruptRoutine I2CSlaveInterruptDue();

} // namespace fw
