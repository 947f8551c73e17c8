/*
 * Runs the master side of the I2C statements. StmtI2c reads the word after the bus name and hands
 * over to one handler per form; WRITE, READ and CHECK first go through Transfer, which insists on
 * an open bus and evaluates the arguments they share. Each transfer that reaches the devices is
 * logged and leaves 0 or 1 in g_I2cStatus, so a missing device is a status for the program to test
 * and not an error. SLAVE is passed on to StmtI2cSlave.
 */
#include "host/interpreter/hardware/buses/i2c_statements.h"

#include "host/devices/models/board_options.h"
#include "host/devices/models/i2c/i2c_bus_log.h"
#include "host/devices/models/i2c/i2c_devices.h"
#include "host/devices/models/number_text.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/core/variables/variables.h"
#include "host/interpreter/hardware/buses/bus_data.h"

namespace host {
namespace {

constexpr int64_t kMostBytesRead = 255;
constexpr int64_t kMostBytesWritten = 256;
constexpr int64_t kMostWriteOption = 3;

void ResetI2cBuses()
{
    g_I2cBusOpen = {};
    g_I2cStatus = 0;
}

const RunReset kReset{ResetI2cBuses};

bool ExpectComma()
{
    return ExpectText(",", "Expected ,");
}

// I2C OPEN speed [, timeout]: nothing of either has an effect on the simulated bus.
void OpenBus(int bus)
{
    EvalNumber();
    if (AcceptText(","))
        EvalNumber();
    if (ExpectStatementEnd())
        g_I2cBusOpen[bus] = true;
}

void CloseBus(int bus)
{
    if (ExpectStatementEnd())
        g_I2cBusOpen[bus] = false;
}

// The probe moves no data: it only looks the address up, and the log gets it as a write without
// bytes.
void Check(int bus, int64_t address)
{
    if (!ExpectStatementEnd())
        return;
    const bool found = FindI2cDevice(address) >= 0;
    g_I2cStatus = found ? 0 : 1;
    LogI2cBusTransfer(bus, address, false, found, {});
}

// I2C READ addr, option, count, var. With no device the variable is neither read nor changed.
void Read(int bus, int64_t address, int64_t count)
{
    if (!Require(count >= 1 && count <= kMostBytesRead, "Byte count must be 1 to 255") || !ExpectComma())
        return;
    std::vector<uint8_t> bytes;
    const bool answered = ReadI2cDeviceBytes(address, count, bytes);
    LogI2cBusTransfer(bus, address, true, answered, bytes);
    g_I2cStatus = answered ? 0 : 1;
    // The variable is still unscanned here, so the rest of the statement has to be skipped or it
    // would count as leftover text.
    if (!answered)
        return SkipRestOfStatement();
    StoreReceivedData(bytes);
    ReportLeftoverText();
}

// I2C WRITE addr, option, count, data ...
void Write(int bus, int64_t address, int64_t option, int64_t count)
{
    if (!Require(option >= 0 && option <= kMostWriteOption, kOutOfBounds) ||
        !Require(count >= 1 && count <= kMostBytesWritten, std::to_string(count) + " is invalid (valid is 1 to 256)") ||
        !ExpectComma())
        return;
    std::vector<uint8_t> bytes;
    // All data is evaluated before the device gets any of it, so an error in a late item leaves
    // the device, the log and the status as they were.
    ParseBusDataArgs(count, bytes);
    if (ErrorPending() || !ExpectStatementEnd())
        return;
    const bool answered = WriteI2cDeviceBytes(address, bytes);
    LogI2cBusTransfer(bus, address, false, answered, bytes);
    g_I2cStatus = answered ? 0 : 1;
}

void Transfer(int bus, const std::string& form)
{
    const std::string name = I2cBusName(bus);
    if (!Require(g_I2cBusOpen[bus], name + " is not open (use " + name + " OPEN speed, timeout)"))
        return;
    const int64_t address = EvalInteger();
    if (form == "CHECK")
        return Check(bus, address);
    if (!ExpectComma())
        return;
    // Both READ and WRITE must give an option, but only Write checks its range; READ evaluates it
    // and drops it.
    const int64_t option = EvalInteger();
    if (!ExpectComma())
        return;
    const int64_t count = EvalInteger();
    if (ErrorPending())
        return;
    if (form == "READ")
        Read(bus, address, count);
    else
        Write(bus, address, option, count);
}

} // namespace

std::string I2cBusName(int bus)
{
    return bus == 2 ? "I2C2" : "I2C";
}

void StmtI2c(int bus)
{
    const std::string form = ScanName();
    if (form == "OPEN")
        return OpenBus(bus);
    if (form == "CLOSE")
        return CloseBus(bus);
    if (form == "WRITE" || form == "READ" || form == "CHECK")
        return Transfer(bus, form);
    if (form == "SLAVE")
        return StmtI2cSlave(bus);
    SetInterpreterError("Expected OPEN, WRITE, READ, CHECK or CLOSE after " + I2cBusName(bus));
}

void FnI2cStatus(InterpValue& result)
{
    SetValueInteger(result, g_I2cStatus);
}

// Probes all 128 addresses, 16 to a row. Row 6, column 8 is 6 * 16 + 8 = 104, printed as 68 when a
// device answers.
void PrintI2cScan()
{
    if (!Require(g_BoardOptions.sys_i2c_sda != kNoPin, "System I2c not defined"))
        return;
    FlushPendingConsoleText();
    PrintToChannel(0, " HEX  0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F");
    for (int row = 0; row < 8; ++row) {
        std::string line = " " + std::to_string(row) + "0: ";
        for (int column = 0; column < 16; ++column) {
            const int address = row * 16 + column;
            const bool found = FindI2cDevice(address) >= 0;
            // Every probe overwrites the status, so after the table it tells whether address 127
            // answered.
            g_I2cStatus = found ? 0 : 1;
            // Address 0 is probed like the others but shown as dashes even when something answers
            // there.
            line += found && address != 0 ? HexDigits(address, 2) + " " : "-- ";
        }
        PrintToChannel(0, line);
    }
}

} // namespace host
