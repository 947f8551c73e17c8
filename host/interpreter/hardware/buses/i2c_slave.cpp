// I2C SLAVE: the program answers a master that the user plays in the I2C master window.
#include "common/text/ascii.h"
#include "common/text/split.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/i2c/i2c_bus_log.h"
#include "host/devices/models/number_text.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/variables/variables.h"
#include "host/interpreter/hardware/buses/bus_data.h"
#include "host/interpreter/hardware/buses/i2c_statements.h"

#include <charconv>

namespace host {
namespace {

constexpr size_t kSlaveLogRows = 500;
constexpr std::string_view kNoSlave = "The program has no I2C SLAVE OPEN";

// Puts the slave back to its closed default state but carries the log and its total over, so the
// lines of the last run stay readable.
void ResetSlave()
{
    const std::deque<std::string> log = std::move(g_I2cSlave.log);
    const uint64_t log_total = g_I2cSlave.log_total;
    g_I2cSlave = {};
    g_I2cSlave.log = log;
    g_I2cSlave.log_total = log_total;
}

const RunReset kReset{ResetSlave};

// The receive routine goes first when both are due.
const InterruptSource kReceive{
    InterruptPriority::I2cSlaveReceive, [] { return g_I2cSlave.receive_pending; },
    [] {
        // Cleared as the routine is handed over, so one request leads to one call. Several master
        // writes before that share a single call, and their bytes wait together in master_queue.
        g_I2cSlave.receive_pending = false;
        return g_I2cSlave.receive_routine;
    }};
const InterruptSource kSend{
    InterruptPriority::I2cSlaveTransmit, [] { return g_I2cSlave.send_pending; },
    [] {
        // As for receiving, the request is spent once the routine has been named. The number of
        // bytes asked for stays in requested_count until the program answers.
        g_I2cSlave.send_pending = false;
        return g_I2cSlave.send_routine;
    }};

// Gives each byte two digits after the lead, so the bytes 16 and 5 become "Master wrote 10 05".
std::string BytesAsHex(std::string_view lead, const std::vector<uint8_t>& bytes)
{
    std::string text(lead);
    for (const uint8_t byte : bytes)
        text += " " + HexDigits(byte, 2);
    return text;
}

// Checked at OPEN, so a misspelt routine is reported there and not when the master first calls for
// it.
bool RequireRoutine(const std::string& name)
{
    return Require(IsSubOrLabel(name), "Interrupt routine " + name + " not found");
}

// I2C SLAVE OPEN addr, send_int, rcv_int
void OpenSlave(const std::string& bus_name, int bus)
{
    const std::string usage = "Use " + bus_name + " SLAVE OPEN addr, send_int, rcv_int";
    const int64_t address = EvalInteger();
    if (!ExpectCommaOrError(usage))
        return;
    // The routines are read as bare names and not evaluated; they are stored as text and looked up
    // by name.
    const std::string send = ScanName();
    if (!ExpectCommaOrError(usage))
        return;
    const std::string receive = ScanName();
    if (!ExpectStatementEnd() ||
        !Require(address >= 1 && address <= 127, bus_name + " SLAVE: the address must be 1 to 127") ||
        !RequireRoutine(send) || !RequireRoutine(receive))
        return;
    // Reached only after every check, so a failed OPEN leaves an earlier slave as it was. The
    // queue and the request count are emptied so that nothing from an earlier session is read or
    // answered in this one.
    g_I2cSlave.open = true;
    g_I2cSlave.bus = bus;
    g_I2cSlave.address = address;
    g_I2cSlave.send_routine = send;
    g_I2cSlave.receive_routine = receive;
    g_I2cSlave.master_queue.clear();
    g_I2cSlave.requested_count = 0;
    // The window is brought up only if it is shown or flagged already; a program does not open it
    // for a user who has not used it.
    if (g_ModuleShown[Module::I2cMaster] || GetModuleFlag(Module::I2cMaster))
        ShowModuleWindow(Module::I2cMaster, true);
    const std::string opened = bus_name + " SLAVE OPEN &H" + HexDigits(address, 2);
    AddI2cSlaveLogLine(opened);
    AddSimulationLogLine(opened + ": use the I2C master window");
}

void CloseSlave(const std::string& bus_name)
{
    if (!ExpectStatementEnd())
        return;
    // Dropping both pending flags keeps a routine from being called for a slave that is closed.
    // Bytes still queued stay until the next OPEN clears them.
    g_I2cSlave.open = g_I2cSlave.send_pending = g_I2cSlave.receive_pending = false;
    AddI2cSlaveLogLine(bus_name + " SLAVE CLOSE");
}

// I2C SLAVE WRITE n, data ...
void WriteFromSlave(const std::string& bus_name)
{
    if (!Require(g_I2cSlave.open, bus_name + " SLAVE is not open"))
        return;
    const int64_t count = EvalInteger();
    if (!ExpectCommaOrError("Use " + bus_name + " SLAVE WRITE n, data ..."))
        return;
    std::vector<uint8_t> bytes;
    ParseBusDataArgs(count, bytes);
    if (ErrorPending() || !ExpectStatementEnd())
        return;
    // The answer goes to the log, where the user as master reads it. Setting requested_count to 0
    // then marks the request as answered; after an error neither step happens and the request
    // stays open.
    AddI2cSlaveLogLine(BytesAsHex("Zedu sent", bytes));
    g_I2cSlave.requested_count = 0;
}

// I2C SLAVE READ max, buffer, received
void ReadIntoSlave(const std::string& bus_name)
{
    if (!Require(g_I2cSlave.open, bus_name + " SLAVE is not open"))
        return;
    const std::string usage = "Use " + bus_name + " SLAVE READ max, buffer, received";
    const int64_t most = EvalInteger();
    if (!ExpectCommaOrError(usage))
        return;
    std::vector<uint8_t> bytes;
    // Takes the smaller of the limit and what is queued, oldest first. With five bytes waiting and
    // a limit of 3, three are taken and two stay for the next READ.
    while (std::ssize(bytes) < most && !g_I2cSlave.master_queue.empty()) {
        bytes.push_back(g_I2cSlave.master_queue.front());
        g_I2cSlave.master_queue.pop_front();
    }
    // The true count is saved before the padding below. An empty queue still stores one zero byte
    // in the buffer, but the program is told that 0 were received.
    const size_t taken = bytes.size();
    if (bytes.empty())
        bytes.push_back(0);
    StoreReceivedData(bytes);
    if (ErrorPending() || !ExpectCommaOrError(usage))
        return;
    const VariableRef received = ScanVariableForWrite();
    InterpValue value;
    SetValueFloat(value, static_cast<double>(taken));
    AssignVariable(received, value);
    ReportLeftoverText();
}

// A field of the master window's text: "&H10", "0x10" or "16".
int64_t ParseMasterByte(std::string_view field)
{
    const bool is_hex = field.starts_with("&H") || field.starts_with("0X");
    if (is_hex)
        field.remove_prefix(2);
    int64_t value = 0;
    std::from_chars(field.data(), field.data() + field.size(), value, is_hex ? 16 : 10);
    return value;
}

} // namespace

void StmtI2cSlave(int bus)
{
    const std::string bus_name = I2cBusName(bus);
    // SLAVE has been read by now; the next word picks the form, and each form reads its own
    // arguments from there.
    const std::string form = ScanName();
    if (form == "OPEN")
        return OpenSlave(bus_name, bus);
    if (form == "CLOSE")
        return CloseSlave(bus_name);
    if (form == "WRITE")
        return WriteFromSlave(bus_name);
    if (form == "READ")
        return ReadIntoSlave(bus_name);
    SetInterpreterError("Use " + bus_name + " SLAVE OPEN | WRITE | READ | CLOSE");
}

void AddI2cSlaveLogLine(std::string_view text)
{
    g_I2cSlave.log.push_back(LocalTimeStamp() + "  " + std::string(text));
    // Drops the oldest rows beyond 500. The total below keeps growing, so a new line can still be
    // noticed when the number of rows no longer changes.
    while (g_I2cSlave.log.size() > kSlaveLogRows)
        g_I2cSlave.log.pop_front();
    ++g_I2cSlave.log_total;
}

void WriteToI2cSlave(std::string_view text)
{
    if (!g_I2cSlave.open)
        return AddI2cSlaveLogLine(kNoSlave);
    std::vector<uint8_t> bytes;
    // Blanks become commas, so both separate fields, and the empty fields this makes are skipped:
    // "&H10, 5" splits into three fields and gives the two bytes 16 and 5.
    for (const std::string& field : common::Split(common::ReplaceAll(text, " ", ","), ',')) {
        const std::string upper = common::UpperCase(common::Trim(field));
        if (!upper.empty())
            bytes.push_back(static_cast<uint8_t>(ParseMasterByte(upper)));
    }
    if (bytes.empty())
        return;
    // The bytes are queued before the interrupt is raised, so the receive routine finds them when
    // it calls READ.
    g_I2cSlave.master_queue.insert(g_I2cSlave.master_queue.end(), bytes.begin(), bytes.end());
    AddI2cSlaveLogLine(BytesAsHex("Master wrote", bytes));
    if (!g_I2cSlave.receive_routine.empty())
        g_I2cSlave.receive_pending = true;
}

void ReadFromI2cSlave(int64_t count)
{
    if (!g_I2cSlave.open)
        return AddI2cSlaveLogLine(kNoSlave);
    // A request is for at least one byte, so 0 or a negative count becomes 1. It is stored before
    // send_pending is raised, so the count is in place when the send routine runs.
    g_I2cSlave.requested_count = std::max<int64_t>(count, 1);
    AddI2cSlaveLogLine("Master asks for " + std::to_string(g_I2cSlave.requested_count) + " byte(s)");
    if (!g_I2cSlave.send_routine.empty())
        g_I2cSlave.send_pending = true;
}

} // namespace host
