/*
 * Runs the KEYPAD statement and carries clicked keys into the program's variable. OpenKeypad
 * parses the whole statement, closes the previous keypad, then claims the new pins in g_PinState
 * and g_KeypadState. DeliverKeypadKey has two paths: without a routine it stores the key at once,
 * and with one it raises pending, so that TakeKeypadKey stores the key when the interrupt is
 * served.
 */
#include "host/interpreter/hardware/devices/keypad.h"

#include "host/devices/models/keypad.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/options.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/core/variables/variables.h"
#include "host/interpreter/hardware/pins/pin_argument.h"

#include <algorithm>
#include <vector>

namespace host {
namespace {

constexpr int kRowPins = 4;
constexpr std::string_view kPinCount = "KEYPAD takes 4 row pins and 3 or 4 column pins";

void Changed()
{
    ++g_KeypadState.revision;
}

std::string TakeKeypadKey()
{
    g_KeypadState.pending = false;
    StoreKeypadKey();
    return g_KeypadState.routine;
}

const InterruptSource kInterrupt{InterruptPriority::Keypad, [] { return g_KeypadState.pending; }, TakeKeypadKey};
const RunReset kReset{CloseKeypad, ResetTime::RunStart};

// The routine's name, empty for 0; nullopt after an error.
std::optional<std::string> ScanRoutine()
{
    // A leading digit selects the numeric form, where 0 alone is accepted. It gives an empty name,
    // which DeliverKeypadKey reads as "store without an interrupt".
    if (IsDigitChar(PeekChar())) {
        const double none = EvalNumber();
        if (!Require(none == 0, "The interrupt must be a SUB or label name, or 0"))
            return std::nullopt;
        return std::string();
    }
    std::string routine = ScanName();
    if (!Require(IsSubOrLabel(routine), "KEYPAD: no SUB or label called " + routine))
        return std::nullopt;
    return routine;
}

std::vector<int> ScanPins()
{
    std::vector<int> pins;
    while (AcceptText(",")) {
        // Checked before each pin is added, so the list never outgrows g_KeypadState.pins, which
        // ClaimPins fills by index.
        if (!Require(std::ssize(pins) < KeypadState::kPins, kPinCount))
            return {};
        const int gp = ParsePinArgument();
        if (gp < 0)
            return {};
        pins.push_back(gp);
    }
    return pins;
}

// Every pin must be free, and named once, before any is taken: a refused KEYPAD leaves the pins as they were.
bool ArePinsFree(const std::vector<int>& pins)
{
    for (auto pin = pins.begin(); pin != pins.end(); ++pin) {
        // The search stops just before this pin, so a duplicate is caught at its second mention:
        // in 4, 5, 4 the third entry fails.
        const bool taken = g_PinState[*pin].mode != PinMode::Off || std::find(pins.begin(), pin, *pin) != pin;
        if (!Require(!taken, "Pin " + std::to_string(GetPhysicalPin(*pin)) + " is already in use"))
            return false;
    }
    return true;
}

void ClaimPins(const std::vector<int>& pins)
{
    for (int k = 0; k < std::ssize(pins); ++k) {
        // Indexes 0 to 3 become R1 to R4; index 4 gives 4 - 4 + 1, so C1, and index 7 gives C4.
        // CloseKeypad recognises its pins by the KEYPAD prefix.
        const bool is_row = k < kRowPins;
        SetPinDeviceUse(pins[k],
                        (is_row ? "KEYPAD R" : "KEYPAD C") + std::to_string(is_row ? k + 1 : k - kRowPins + 1));
        g_KeypadState.pins[k] = pins[k];
    }
}

void OpenKeypad()
{
    const std::string variable = ScanName();
    if (!Require(!variable.empty() && !variable.ends_with('$'), "KEYPAD needs a numeric variable for the key") ||
        !Require(!g_InterpOptions.explicit_declarations || FindVariable(variable), variable + " is not declared") ||
        !ExpectText(",", "Use KEYPAD var, int, r1, r2, r3, r4, c1, c2, c3 [, c4]"))
        return;
    const std::optional<std::string> routine = ScanRoutine();
    if (!routine)
        return;
    const std::vector<int> pins = ScanPins();
    if (!ExpectStatementEnd() || !Require(pins.size() == 7 || pins.size() == 8, kPinCount))
        return;
    // The old keypad must go first, or its own pins would count as taken when the new statement
    // names them again. If the new pins are refused, it stays closed, which is why that path
    // refreshes the pin display too.
    CloseKeypad();
    if (!ArePinsFree(pins))
        return UpdatePinDisplay();
    ClaimPins(pins);
    g_KeypadState.key_variable = variable;
    // key_variable has to be set by now, since StoreKeypadKey writes through it. An existing
    // variable keeps its value until a key arrives.
    if (!FindVariableInScope(0, variable)) {
        g_KeypadState.key_value = 0;
        StoreKeypadKey();
    }
    g_KeypadState.open = true;
    g_KeypadState.columns = static_cast<int>(pins.size()) - kRowPins;
    g_KeypadState.routine = *routine;
    g_KeypadState.pending = false;
    UpdatePinDisplay();
    Changed();
}

} // namespace

void StmtKeypad()
{
    if (!AcceptKeyword("CLOSE"))
        return OpenKeypad();
    if (!ExpectStatementEnd())
        return;
    CloseKeypad();
    UpdatePinDisplay();
}

void CloseKeypad()
{
    if (g_KeypadState.open) {
        for (int& gp : g_KeypadState.pins) {
            if (gp >= 0) {
                PinState& pin = g_PinState[gp];
                // A pin that has been given another use in the meantime is left alone. Setting the
                // slot to -1 marks it empty.
                if (pin.mode == PinMode::Special && pin.role.starts_with("KEYPAD")) {
                    pin.mode = PinMode::Off;
                    pin.role.clear();
                }
            }
            gp = -1;
        }
    }
    g_KeypadState.open = false;
    g_KeypadState.pending = false;
    g_KeypadState.key_variable.clear();
    g_KeypadState.routine.clear();
    Changed();
}

void StoreKeypadKey()
{
    SetVariableByName(g_KeypadState.key_variable, static_cast<double>(g_KeypadState.key_value));
}

bool DeliverKeypadKey(int code)
{
    if (!IsRunActive() || !g_KeypadState.open)
        return false;
    // One key is held at a time: a second click before the interrupt is served replaces the first.
    g_KeypadState.key_value = code;
    if (g_KeypadState.routine.empty())
        StoreKeypadKey();
    else
        g_KeypadState.pending = true;
    return true;
}

} // namespace host
