/*
 * Parses the IR statement and brings remote key codes into the running program. OpenReceiver
 * records the pin, two variable names and the routine in g_IrReceiver, and DeliverIrCode parks a
 * code there and raises pending. The registered interrupt source watches pending; TakeIrCode then
 * copies the code into the variables and returns the routine's name. There is one slot, so a code
 * that arrives before the interrupt is taken replaces the one waiting. IR SEND joins the same path
 * when loop_back is set.
 */
#include "host/interpreter/hardware/devices/ir_receiver.h"

#include "host/devices/models/frontend.h"
#include "host/devices/models/ir_remote.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/options.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/variables/variables.h"
#include "host/interpreter/hardware/pins/pin_argument.h"

namespace host {
namespace {

constexpr std::string_view kReceiverUsage = "Use IR dev, key, int (numeric variables and the interrupt SUB)";
constexpr std::string_view kSendUsage = "Use IR SEND pin, dev, key";

// A 12-bit Sony code: 5 bits of device, 7 of key.
constexpr int64_t kMostSonyDevice = 31;
constexpr int64_t kMostSonyKey = 127;

// Counts changes to the receiver's setup; a delivered code does not raise it.
void Changed()
{
    ++g_IrReceiver.revision;
}

void CloseReceiver()
{
    // The pin, names and last code stay behind, because DeliverIrCode looks at open alone.
    // Clearing pending drops a code that has not been served yet.
    g_IrReceiver.open = false;
    g_IrReceiver.pending = false;
    Changed();
}

std::string TakeIrCode()
{
    g_IrReceiver.pending = false;
    SetVariableByName(g_IrReceiver.device_variable, static_cast<double>(g_IrReceiver.last_device));
    SetVariableByName(g_IrReceiver.key_variable, static_cast<double>(g_IrReceiver.last_key));
    return g_IrReceiver.routine;
}

const InterruptSource kInterrupt{InterruptPriority::Ir, [] { return g_IrReceiver.pending; }, TakeIrCode};
const RunReset kReset{CloseReceiver, ResetTime::RunStart};

void Send()
{
    const int gp = ParsePinArgument();
    if (gp < 0 || !ExpectText(",", kSendUsage))
        return;
    const int64_t device = EvalInteger();
    if (!ExpectText(",", kSendUsage))
        return;
    const int64_t key = EvalInteger();
    // The ranges are checked once the whole statement is parsed, so a refused IR SEND neither
    // marks the pin nor logs.
    if (!ExpectStatementEnd() || !Require(device >= 0 && device <= kMostSonyDevice && key >= 0 && key <= kMostSonyKey,
                                          "IR SEND (12 bit Sony): dev must be 0 to 31 and key 0 to 127"))
        return;
    SetPinDeviceUse(gp, "IR SEND");
    AddDeviceLogLine("IR SEND on " + GpText(gp) + ": dev " + std::to_string(device) + ", key " + std::to_string(key));
    if (g_IrReceiver.loop_back)
        DeliverIrCode(device, key);
}

// One numeric variable's name and the comma after it; empty after an error.
std::string ScanCodeVariable()
{
    std::string name = ScanName();
    // The comma is tested last, so it is consumed only after a usable name.
    if (!Require(!name.empty() && !name.ends_with('$') && AcceptText(","), kReceiverUsage))
        return {};
    return name;
}

int FindReceiverPin()
{
    // With several pins set to IR, the lowest GP number wins.
    for (int gp = 0; gp < kGpPinCount; ++gp) {
        if (g_PinState[gp].mode == PinMode::Special && g_PinState[gp].role == "IR")
            return gp;
    }
    return -1;
}

void OpenReceiver()
{
    const std::string device = ScanCodeVariable();
    if (ErrorPending())
        return;
    const std::string key = ScanCodeVariable();
    if (ErrorPending())
        return;
    const std::string routine = ScanName();
    if (!Require(!routine.empty() && IsSubOrLabel(routine), "IR: no SUB or label called " + routine) ||
        !ExpectStatementEnd())
        return;
    if (!Require(!g_InterpOptions.explicit_declarations || (FindVariable(device) && FindVariable(key)),
                 "IR: " + device + " and " + key + " must be declared"))
        return;
    const int pin = FindReceiverPin();
    if (!Require(pin >= 0, "IR: set the receiver's pin first with SETPIN pin, IR"))
        return;
    // Nothing in g_IrReceiver changes before this point, so a refused IR leaves an earlier
    // receiver working with its old routine.
    g_IrReceiver.pin = pin;
    g_IrReceiver.device_variable = device;
    g_IrReceiver.key_variable = key;
    g_IrReceiver.routine = routine;
    g_IrReceiver.open = true;
    g_IrReceiver.pending = false;
    // A variable that already exists in scope 0 keeps its value; one not found there starts at 0.
    for (const std::string& name : {device, key}) {
        if (!FindVariableInScope(0, name))
            SetVariableByName(name, 0);
    }
    Changed();
    UpdatePinDisplay();
}

} // namespace

void StmtIr()
{
    if (AcceptKeyword("CLOSE")) {
        if (ExpectStatementEnd())
            CloseReceiver();
        return;
    }
    if (AcceptKeyword("SEND"))
        return Send();
    OpenReceiver();
}

bool DeliverIrCode(int64_t device, int64_t key)
{
    if (!g_IrReceiver.open || !IsRunActive())
        return false;
    g_IrReceiver.last_device = device;
    g_IrReceiver.last_key = key;
    g_IrReceiver.pending = true;
    return true;
}

} // namespace host
