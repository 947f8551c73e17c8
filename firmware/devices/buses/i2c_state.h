// What each I2C controller remembers between statements; for the I2C files alone.
#pragma once

#include <cstdint>

#include "firmware/system/interrupts/interrupts.h"

namespace fw {

// The status word.
inline constexpr uint32_t kI2cKeepBus = 0x200; // no stop after the next transfer
inline constexpr uint32_t kI2cClosed = 0x4000;
inline constexpr uint32_t kI2cSlaveOpen = 0x10000;
inline constexpr uint32_t kI2cReadRequested = 0x80000;
inline constexpr uint32_t kI2cReceivePending = 0x100000;

struct I2cBus {
    volatile uint32_t status;
    int timeout_ms;
    bool enabled;
    int address;
    int send_length;
    int receive_length;
    int slave_address;
    InterruptRoutine send_routine;
    InterruptRoutine receive_routine;
};
extern I2cBus i2c_buses[2];

// The transfer that the bus's address, lengths and status describe; returns the outcome.
int I2cMasterCommand(int block, uint8_t* destination, bool record);

} // namespace fw
