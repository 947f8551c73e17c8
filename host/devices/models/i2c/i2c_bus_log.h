// The bus monitor: one line for each transfer on the simulated I2C buses, whichever engine made it. The I2C Devices
// window shows the lines as they come. GUI thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>

namespace host {

inline constexpr size_t kI2cBusLogRows = 2000;

struct I2cBusLog {
    bool on = true;            // "Log bus traffic"
    std::deque<std::string> lines; // the newest kI2cBusLogRows, with their time stamps
    uint64_t total = 0;        // lines ever added, so that a view knows which are new
};

inline I2cBusLog g_I2cBusLog;

// "I2C:  START  &H68 W  ACK  00  STOP". Bus 2 is "I2C2", any other "I2C".
std::string FormatI2cBusTransfer(int bus, int64_t address, bool is_read, bool acknowledged,
                                 std::span<const uint8_t> bytes);

// Adds the line, with the time, while the log is on.
void LogI2cBusTransfer(int bus, int64_t address, bool is_read, bool acknowledged, std::span<const uint8_t> bytes);

void ClearI2cBusLog();

// The PC's local time as "hh:mm:ss", which starts every line of the device logs.
std::string LocalTimeStamp();

} // namespace host
