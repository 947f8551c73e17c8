/*
 * Formats bus transfers as text and keeps the newest of them in g_I2cBusLog. LogI2cBusTransfer
 * adds the time to the line that FormatI2cBusTransfer builds, then trims the queue from its old
 * end.
 */
#include "host/devices/models/i2c/i2c_bus_log.h"

#include "host/devices/models/number_text.h"

#include <ctime>

namespace host {

std::string FormatI2cBusTransfer(int bus, int64_t address, bool is_read, bool acknowledged,
                                 std::span<const uint8_t> bytes)
{
    std::string line = bus == 2 ? "I2C2" : "I2C";
    line += ":  START  " + FormatHexByte(static_cast<int>(address)) + (is_read ? " R" : " W");
    if (acknowledged) {
        line += "  ACK ";
        for (const uint8_t byte : bytes)
            line += " " + HexDigits(byte, 2);
    } else {
        line += "  NACK (no device)";
    }
    return line + "  STOP";
}

void LogI2cBusTransfer(int bus, int64_t address, bool is_read, bool acknowledged, std::span<const uint8_t> bytes)
{
    if (!g_I2cBusLog.on)
        return;
    g_I2cBusLog.lines.push_back(LocalTimeStamp() + "  " +
                                FormatI2cBusTransfer(bus, address, is_read, acknowledged, bytes));
    while (g_I2cBusLog.lines.size() > kI2cBusLogRows)
        g_I2cBusLog.lines.pop_front();
    // This goes on counting when old lines are dropped, so it is not the number of lines held.
    ++g_I2cBusLog.total;
}

void ClearI2cBusLog()
{
    // The total stays as it is, so a view that compares it with an earlier value never sees it run
    // backwards.
    g_I2cBusLog.lines.clear();
}

std::string LocalTimeStamp()
{
    char text[16];
    const std::time_t now = std::time(nullptr);
    std::strftime(text, sizeof text, "%H:%M:%S", std::localtime(&now));
    return text;
}

} // namespace host
