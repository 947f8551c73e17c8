// The master transfers of both controllers, and the system bus's routines for the drivers that use it.
#include "firmware/devices/buses/i2c_bus.h"

#include <algorithm>
#include <cstring>

#include "firmware/devices/buses/i2c_state.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/sim/sdk/i2c.h"
#include "firmware/sim/sdk/time.h"

namespace fw {

// Runs blocking master transfers as described by the records in i2c_buses. A caller fills in
// address, lengths and status, then I2cMasterCommand writes the staged bytes, reads if asked, and
// reduces the result to an I2cOutcome. The general and register routines do this on the system
// bus, which SystemBlock looks up on each call. Master writes share I2C_Send_Buffer, so nothing
// else may stage bytes between filling it and the transfer.
int kxI2Cvalue = 0;
uint8_t I2C_Send_Buffer[kI2cSendBufferSize];
I2cBus i2c_buses[2];

namespace {

int Outcome(int result)
{
    // Zero and above count as success; of the negative results only the time-out is kept apart.
    if (result >= 0)
        return kI2cOk;
    return result == kI2cTimeout ? kI2cTimedOut : kI2cNoDevice;
}

int SystemBlock()
{
    // Gives 1 even when neither controller is locked, so the answer has a meaning only if
    // HasSystemI2c() is true.
    return I2C0locked ? 0 : 1;
}

} // namespace

int I2cMasterCommand(int block, uint8_t* destination, bool record)
{
    I2cBus& bus = i2c_buses[block];
    const bool no_stop = bus.status == kI2cKeepBus;
    // One deadline covers the write and the read together: a time-out of 5 gives 5000 microseconds
    // from now, and a negative one counts as 0.
    const uint64_t until = time_us_64() + uint64_t(std::max(bus.timeout_ms, 0)) * 1000;
    int outcome = kI2cOk;
    if (bus.send_length)
        outcome = Outcome(i2c_write_blocking_until(block, bus.address, I2C_Send_Buffer, bus.send_length, no_stop, until));
    if (bus.receive_length)
        outcome = Outcome(i2c_read_blocking_until(block, bus.address, destination, bus.receive_length, no_stop, until));
    // A failed transfer gives up the kept bus; otherwise SystemI2CBusHeld would go on holding back
    // background traffic.
    if (outcome != kI2cOk)
        bus.status = 0;
    if (record)
        kxI2Cvalue = outcome;
    return outcome;
}

bool HasSystemI2c()
{
    return I2C0locked || I2C1locked;
}

int GeneralSend(int address, int length, const uint8_t* source, bool record)
{
    I2cBus& bus = i2c_buses[SystemBlock()];
    std::memcpy(I2C_Send_Buffer, source, std::clamp(length, 0, kI2cSendBufferSize));
    bus.status = 0;
    bus.address = address;
    bus.send_length = std::clamp(length, 0, kI2cSendBufferSize);
    bus.receive_length = 0;
    return I2cMasterCommand(SystemBlock(), nullptr, record);
}

int GeneralReceive(int address, int length, uint8_t* destination, bool record)
{
    I2cBus& bus = i2c_buses[SystemBlock()];
    bus.status = 0;
    bus.address = address;
    bus.send_length = 0;
    bus.receive_length = length;
    return I2cMasterCommand(SystemBlock(), destination, record);
}

bool DoRtcI2C(int address, int send_length, int receive_length, uint8_t* destination)
{
    // The status is left as it stands, and the bytes to write must already be staged.
    I2cBus& bus = i2c_buses[SystemBlock()];
    bus.address = address;
    bus.send_length = send_length;
    bus.receive_length = receive_length;
    return I2cMasterCommand(SystemBlock(), destination, false) == kI2cOk;
}

uint8_t readRegister8(int address, uint8_t reg)
{
    // Stays 0 if the read fails. KX.I2C ends with the read's outcome, as the second call
    // overwrites the first.
    uint8_t value = 0;
    GeneralSend(address, 1, &reg, true);
    GeneralReceive(address, 1, &value, true);
    return value;
}

uint32_t readRegister32(int address, uint8_t reg)
{
    uint8_t bytes[4] = {};
    GeneralSend(address, 1, &reg, true);
    GeneralReceive(address, 4, bytes, true);
    // Lowest byte first: 78 56 34 12 (hex) gives 0x12345678. The last byte is widened before the
    // shift so that it cannot reach the sign bit of an int.
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t{bytes[3]} << 24;
}

void readNRegister16(int address, uint16_t reg, uint8_t* destination, int count)
{
    I2cBus& bus = i2c_buses[SystemBlock()];
    I2C_Send_Buffer[0] = reg >> 8;
    I2C_Send_Buffer[1] = reg & 0xFF;
    // No stop may come between the register number, sent high byte first, and the read; the status
    // of 0 below lets the read end with one.
    bus.status = kI2cKeepBus;
    bus.address = address;
    bus.send_length = 2;
    bus.receive_length = 0;
    I2cMasterCommand(SystemBlock(), nullptr, true);
    bus.status = 0;
    bus.send_length = 0;
    bus.receive_length = count;
    I2cMasterCommand(SystemBlock(), destination, true);
}

uint8_t read8Register16(int address, uint16_t reg)
{
    uint8_t value = 0;
    readNRegister16(address, reg, &value, 1);
    return value;
}

int WriteRegister8(int address, uint8_t reg, uint8_t value)
{
    const uint8_t bytes[] = {reg, value};
    return GeneralSend(address, 2, bytes, true);
}

int Write8Register16(int address, uint16_t reg, uint8_t value)
{
    const uint8_t bytes[] = {static_cast<uint8_t>(reg >> 8), static_cast<uint8_t>(reg & 0xFF), value};
    return GeneralSend(address, 3, bytes, true);
}

void OpenSystemI2c(int block, int timeout_ms)
{
    i2c_buses[block].timeout_ms = timeout_ms;
    i2c_buses[block].enabled = true;
}

void SetI2cTimeout(int block, int timeout_ms)
{
    i2c_buses[block].timeout_ms = timeout_ms;
}

bool SystemI2cDeviceAnswers(int address)
{
    uint8_t byte;
    // Goes past I2cMasterCommand, so neither the bus record nor KX.I2C changes.
    return HasSystemI2c() && i2c_read_blocking_until(SystemBlock(), address, &byte, 1, false, time_us_64() + 1000) >= 0;
}

bool SystemI2CBusHeld()
{
    return HasSystemI2c() && (i2c_buses[SystemBlock()].status & kI2cKeepBus);
}

InterruptRoutine I2CSlaveInterruptDue()
{
    for (I2cBus& bus : i2c_buses) {
        if (bus.status & kI2cReceivePending) {
            // Cleared before returning, so one request runs its routine once; other pending flags
            // wait for the next call.
            bus.status = bus.status & ~kI2cReceivePending;
            return bus.receive_routine;
        }
        if (bus.status & kI2cReadRequested) {
            bus.status = bus.status & ~kI2cReadRequested;
            return bus.send_routine;
        }
    }
    return nullptr;
}

} // namespace fw
