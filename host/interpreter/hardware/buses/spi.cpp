#include "host/interpreter/hardware/buses/spi.h"

#include "common/sensors/spi_adc.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/variables/variables.h"
#include "host/interpreter/hardware/buses/bus_data.h"
#include "platform/clock.h"

#include <array>
#include <cmath>

namespace host {
namespace {

// The most bytes that one WRITE or READ moves. A READ beyond it would build its answer before the variable could
// refuse it, and a large enough count would use up the host's memory.
constexpr int64_t kMostBytes = 9999999;

struct SpiBus {
    bool open = false;
    common::SpiAdc converter;
};

std::array<SpiBus, 2> g_buses;

void CloseSpiBuses()
{
    g_buses = {};
}

const RunReset kReset{CloseSpiBuses, ResetTime::RunStart};

std::string BusName(int bus)
{
    return bus == 1 ? "SPI" : "SPI2";
}

std::string NotOpen(int bus)
{
    return BusName(bus) + " is not open (use " + BusName(bus) + " OPEN speed, mode, bits)";
}

void Open(int bus)
{
    EvalNumber();
    while (AcceptText(","))
        EvalNumber();
    if (!ExpectStatementEnd())
        return;
    g_buses[bus - 1].open = true;
    g_buses[bus - 1].converter.Reset();
}

// The count of WRITE or READ, checked; nullopt after an error or for a WRITE of nothing.
std::optional<int64_t> ScanCount(int bus, bool is_write)
{
    if (!Require(g_buses[bus - 1].open, NotOpen(bus)))
        return std::nullopt;
    const int64_t count = EvalInteger();
    if (ErrorPending())
        return std::nullopt;
    if (count < 0 || count > kMostBytes) {
        SetInterpreterError(std::to_string(count) + " is invalid (valid is 0 to " + std::to_string(kMostBytes) + ")");
        return std::nullopt;
    }
    if (is_write && count == 0) {
        SkipRestOfStatement();
        return std::nullopt;
    }
    if (!Require(count >= 1, "Count must be 1 or more") || !ExpectText(","))
        return std::nullopt;
    return count;
}

void Close(int bus)
{
    if (ExpectStatementEnd())
        g_buses[bus - 1].open = false;
}

void Write(int bus)
{
    const std::optional<int64_t> count = ScanCount(bus, true);
    if (!count)
        return;
    std::vector<uint8_t> bytes;
    ParseBusDataArgs(*count, bytes);
    if (!ExpectStatementEnd())
        return;
    for (const uint8_t byte : bytes)
        SpiTransferByte(bus, byte);
}

void Read(int bus)
{
    const std::optional<int64_t> count = ScanCount(bus, false);
    if (!count)
        return;
    std::vector<uint8_t> answers(static_cast<size_t>(*count));
    for (uint8_t& answer : answers)
        answer = static_cast<uint8_t>(SpiTransferByte(bus, 0));
    StoreReceivedData(answers);
    ReportLeftoverText();
}

void SpiStatement(int bus)
{
    const std::string command = ScanName();
    if (command == "OPEN")
        Open(bus);
    else if (command == "CLOSE")
        Close(bus);
    else if (command == "WRITE")
        Write(bus);
    else if (command == "READ")
        Read(bus);
    else
        SetInterpreterError("Expected OPEN, WRITE, READ or CLOSE after " + BusName(bus));
}

void SpiFunction(int bus, InterpValue& result)
{
    if (!ExpectText("("))
        return;
    const double byte = EvalNumber();
    // Either bus names the first in its message, as the board does.
    if (!ExpectText(")") || !Require(g_buses[bus - 1].open, NotOpen(1)))
        return;
    // Only the low byte reaches the converter, so the number is cut to it before it could overflow.
    const int64_t whole = std::isfinite(byte) ? static_cast<int64_t>(std::fmod(std::trunc(byte), 256.0)) : 0;
    SetValueFloat(result, SpiTransferByte(bus, whole));
}

} // namespace

int SpiTransferByte(int bus, int64_t byte)
{
    // The converter looks only at bit 0 and bits 6-4, so the low byte is all that it sees of any number.
    return g_buses[bus - 1].converter.Exchange(static_cast<uint8_t>(byte & 0xFF),
                                               static_cast<double>(platform::ElapsedMilliseconds()));
}

void StmtSpi()
{
    SpiStatement(1);
}

void StmtSpi2()
{
    SpiStatement(2);
}

void FnSpi(InterpValue& result)
{
    SpiFunction(1, result);
}

void FnSpi2(InterpValue& result)
{
    SpiFunction(2, result);
}

} // namespace host
