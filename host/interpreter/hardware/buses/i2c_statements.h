// I2C and I2C2 on the host interpreter: a master on the simulated bus of the I2C Devices window, and a slave that
// the I2C master window drives. Both buses reach the same devices; the number only names the bus.
#pragma once

#include "host/interpreter/core/value.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>

namespace host {

// Bus 1 is I2C, bus 2 I2C2. Closed at every run.
inline std::array<bool, 3> g_I2cBusOpen{};

// KX.I2C: 0 when the last transfer was answered, 1 when no device answered.
inline int64_t g_I2cStatus = 0;

// The program as an I2C slave.
struct I2cSlaveState {
    bool open = false;
    int bus = 1;
    int64_t address = 0;
    std::string send_routine;    // runs when the master asks for bytes
    std::string receive_routine; // runs when the master has written bytes
    std::deque<uint8_t> master_queue; // written by the master, not yet read by the program
    int64_t requested_count = 0;
    bool send_pending = false;
    bool receive_pending = false;
    std::deque<std::string> log; // the master window's lines, with their times
    uint64_t log_total = 0;
};

inline I2cSlaveState g_I2cSlave;

// I2C OPEN | CLOSE | CHECK | WRITE | READ | SLAVE ...
void StmtI2c(int bus);
inline void StmtI2c()
{
    StmtI2c(1);
}
inline void StmtI2c2()
{
    StmtI2c(2);
}

// I2C SLAVE OPEN | WRITE | READ | CLOSE, the scan position after SLAVE.
void StmtI2cSlave(int bus);

// KX.I2C
void FnI2cStatus(InterpValue& result);

// LIST SYSTEM I2C: the addresses that answer, as a table.
void PrintI2cScan();

// "I2C" or "I2C2".
std::string I2cBusName(int bus);

// ---- The master's side, for the I2C master window

// A line of the master window's log, with the time in front.
void AddI2cSlaveLogLine(std::string_view text);

// The master writes the bytes of the text ("1, 2, &H10 0x20") to the slave.
void WriteToI2cSlave(std::string_view text);

// The master asks for that many bytes (at least 1).
void ReadFromI2cSlave(int64_t count);

} // namespace host
