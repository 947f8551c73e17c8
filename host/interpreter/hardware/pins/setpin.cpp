// SETPIN and PIN( ) = on the host interpreter, which configure and drive the simulated pins.
#include "host/interpreter/hardware/pins/pin_statements.h"

#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/devices/models/board.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/hardware/pins/pin_argument.h"

#include <array>

namespace host {
namespace {

constexpr int64_t kHeartbeatPeriodMs = 1000;
constexpr int kHighestGateMs = 100000;
constexpr int kLowestGateMs = 10;
constexpr int kMostPeriodsAveraged = 10000;
// Servo position 0 is a duty of 5 % and position 50 is 7.5 %.
constexpr double kServoDutyPerPosition = 0.05;
constexpr double kServoDutyAtZero = 5;

// SetpinDeviceRole chooses the signal names by how the role begins, and takes all but COM and I2C
// as SPI, so a new kind of bus needs a branch there as well.
constexpr std::array kBusRoles = {"COM1", "COM2", "I2C", "I2C2", "SPI", "SPI2"};

// Records the name both ways: as the program wrote it for display, and in upper case for looking
// up the pin. An empty name, from an argument that was no variable, leaves the pin's earlier name
// standing.
void NamePin(int gp, const std::string& name)
{
    if (name.empty())
        return;
    g_PinState[gp].program_name = name;
    g_PinNames[common::UpperCase(name)] = gp;
}

std::string ReservedMessage(int gp)
{
    return "Pin " + std::to_string(GetPhysicalPin(gp)) + " is reserved on startup";
}

// The pin's earlier use, which a new SETPIN forgets whether or not it succeeds.
void ForgetUse(int gp)
{
    // Mode and level are left for ApplyMode to set.
    PinState& pin = g_PinState[gp];
    pin.interrupt = PinInterrupt::None;
    pin.analog_raw = false;
    pin.is_servo = false;
    pin.role.clear();
    pin.interrupt_routine.clear();
    // A pending interrupt left behind would be taken later with the routine name that was just
    // cleared.
    pin.interrupt_pending = false;
    // Otherwise EndPulses would invert the pin in its new use.
    pin.pulse_end_ms = 0;
    if (gp == kHeartbeatPin)
        g_HeartbeatOn = false;
}

// [, PULLUP | PULLDOWN]
void ScanPull(PinState& pin)
{
    // Callers set the level low first, so only PULLUP has to change it: an input with nothing
    // driving it then reads high.
    if (!AcceptText(","))
        return;
    if (AcceptKeyword("PULLUP"))
        pin.level = true;
    else if (!AcceptKeyword("PULLDOWN"))
        SetInterpreterError("Expected PULLUP or PULLDOWN");
}

// , routine
void ScanInterrupt(int gp, PinInterrupt edge)
{
    if (!AcceptText(","))
        return SetInterpreterError("Expected , and the interrupt SUB or label");
    // The routine is looked up now, so a wrong name is reported at the SETPIN and not when the
    // first edge arrives.
    const std::string routine = ScanName();
    if (!Require(!routine.empty() && IsSubOrLabel(routine), "Interrupt routine " + routine + " not found"))
        return;
    PinState& pin = g_PinState[gp];
    pin.mode = PinMode::DigitalIn;
    // The level is written directly and not by way of SeeInputEdge, so setting up the pin does not
    // raise its own interrupt.
    pin.level = false;
    pin.interrupt = edge;
    pin.interrupt_routine = routine;
    ScanPull(pin);
}

void SetAnalogue(int gp, bool raw)
{
    // A negative channel means that the pin has no analogue input; the hint names the pins that do
    // on this board.
    if (GetAdcChannel(gp) < 0) {
        const char* pins = g_Board.rp2350b ? "GP40 to GP47" : "GP26, GP27 or GP28";
        return SetInterpreterError(GpText(gp) + " cannot be an analogue input (use " + pins + ")");
    }
    g_PinState[gp].mode = PinMode::AnalogIn;
    g_PinState[gp].level = false;
    // Makes PIN( ) give 0 to 4095 instead of volts.
    g_PinState[gp].analog_raw = raw;
}

void SetHeartbeat(int gp)
{
    // Both conditions are tested before the pin is changed.
    if (!Require(!g_Board.network, "HEARTBEAT is not available on the Netwren") ||
        !Require(gp == kHeartbeatPin, "Only GP25 (the on-board LED) can be HEARTBEAT"))
        return;
    MakePinOutput(gp);
    g_PinState[gp].level = true;
    // Must follow ForgetUse, which switches the heartbeat off for this pin. The LED is lit at once
    // and first goes out a second later.
    StartHeartbeat();
}

void SetPwm(int gp, bool was_servo)
{
    PinState& pin = g_PinState[gp];
    pin.mode = PinMode::Pwm;
    pin.level = false;
    pin.pwm_duty = 0;
    // A pin that was driven as a servo keeps its position through a new SETPIN: position 100
    // becomes a duty of 10 %. Any other pin starts at 0.
    if (was_servo) {
        pin.is_servo = true;
        pin.pwm_duty = pin.servo_position * kServoDutyPerPosition + kServoDutyAtZero;
    }
}

void SetRole(int gp, std::string role, bool level)
{
    g_PinState[gp].mode = PinMode::Special;
    g_PinState[gp].role = std::move(role);
    g_PinState[gp].level = level;
}

// [, option]: FIN's gate time, PIN's number of periods, or CIN's edges.
void SetCounting(int gp, CounterKind kind)
{
    // The counter is set up before the option is read, so a refused option leaves the pin
    // counting.
    MakePinCounting(gp, kind);
    PinState& pin = g_PinState[gp];
    pin.level = false;
    int64_t option = 0;
    if (!ScanOptionalCommaInt(option))
        return;
    switch (kind) {
    case CounterKind::Frequency:
        // A gate that is refused below 1 ms would divide by nothing, so only a usable one is kept.
        if (option >= 1)
            pin.gate_time_ms = option;
        // A gate of 1 to 9 ms is stored above and still reported as an error here.
        RaiseUnless(option >= kLowestGateMs && option <= kHighestGateMs, "FIN gate time must be 10 to 100000 ms");
        break;
    case CounterKind::Period:
        RaiseUnless(option >= 1 && option <= kMostPeriodsAveraged, "PIN: the number of cycles must be 1 to 10000");
        break;
    case CounterKind::Count:
        // Options 3 and 5 make CountEdges add two counts for each cycle of the signal, and 1 and 2
        // add one.
        if (Require(option == 1 || option == 2 || option == 3 || option == 5,
                    "CIN option must be 1 (rising), 2 (falling), 3 (both) or 5 (both, with pullup)"))
            pin.counts_both_edges = option == 3 || option == 5;
        break;
    }
}

void SetCountingMode(int gp, std::string_view word)
{
    // FFIN is tied to one pin of one chip and skips the CanCount test that the other three words
    // must pass.
    if (word == "FFIN" && !Require(gp == 1 && g_Board.rp2350, "FFIN is only on GP1 of an RP2350 board"))
        return;
    if (word != "FFIN" && !Require(CanCount(gp), "Only GP6, GP7, GP8 and GP9 can be FIN, PIN or CIN"))
        return;
    // FIN and FFIN end up as the same kind of counter.
    SetCounting(gp, word == "PIN" ? CounterKind::Period : word == "CIN" ? CounterKind::Count : CounterKind::Frequency);
}

void ApplyMode(int gp, const std::string& word, bool was_servo)
{
    // Levels are set without telling the display, which StmtSetpin does once at the end. Each
    // branch reads its own options, and whatever it leaves unread fails the caller's
    // ExpectStatementEnd.
    PinState& pin = g_PinState[gp];
    if (word == "DOUT") {
        MakePinOutput(gp);
        pin.level = false;
    } else if (word == "DIN") {
        pin.mode = PinMode::DigitalIn;
        pin.level = false;
        ScanPull(pin);
    } else if (word == "INTH" || word == "INTL" || word == "INTB") {
        ScanInterrupt(gp, word == "INTH"   ? PinInterrupt::Rising
                          : word == "INTL" ? PinInterrupt::Falling
                                           : PinInterrupt::Both);
    } else if (word == "AIN" || word == "ARAW") {
        SetAnalogue(gp, word == "ARAW");
    } else if (word == "HEARTBEAT") {
        SetHeartbeat(gp);
    } else if (word.starts_with("PWM")) {
        // Only the beginning of the word is compared, so a word such as PWM1A comes here too.
        SetPwm(gp, was_servo);
    } else if (word == "OFF" || word == "0") {
        pin.mode = PinMode::Off;
        pin.level = false;
    } else if (word == "IR") {
        SetRole(gp, "IR", true);
    } else if (word == "PIO0" || word == "PIO1" || word == "PIO2") {
        // Unlike the other modes, a PIO role keeps the level that the pin had.
        SetRole(gp, word, pin.level);
    } else if (word == "FIN" || word == "PIN" || word == "CIN" || word == "FFIN") {
        SetCountingMode(gp, word);
    } else {
        SetInterpreterError("SETPIN supports DOUT, DIN, AIN, ARAW, PWM, INTH, INTL, INTB, FIN, PIN, CIN, FFIN, "
                            "HEARTBEAT, IR, PIO0, PIO1, PIO2 and OFF for now");
    }
}

bool IsBusRole(const std::u16string& word)
{
    const std::string role = common::UpperCase(common::ToUtf8(word));
    return std::ranges::find(kBusRoles, role) != kBusRoles.end();
}

} // namespace

// SETPIN pin, pin [, pin], COM1 | COM2 | I2C | I2C2 | SPI | SPI2
void SetpinDeviceRole(const std::vector<std::u16string>& arguments, const std::string& role)
{
    const std::vector<std::string_view> names = role.starts_with("COM") ? std::vector<std::string_view>{"RX", "TX"}
                                                : role.starts_with("I2C")
                                                    ? std::vector<std::string_view>{"SDA", "SCL"}
                                                    : std::vector<std::string_view>{"RX", "TX", "CLK"};
    if (arguments.size() != names.size() + 1) {
        // For COM1 this gives "SETPIN rx, tx, COM1 needs 2 pins".
        std::string usage = "SETPIN ";
        for (const std::string_view name : names)
            usage += common::LowerCase(name) + ", ";
        return SetInterpreterError(usage + role + " needs " + std::to_string(names.size()) + " pins");
    }
    // Three passes: read every pin, refuse reserved ones, and only then change anything. A mistake
    // in the last pin thus leaves the first ones as they were.
    std::vector<std::pair<int, std::string>> pins;
    for (size_t index = 0; index < names.size(); ++index) {
        // Each argument is scanned as a text of its own, so the statement end expected below is
        // the end of that argument.
        const ScannerGuard guard(arguments[index]);
        const int gp = ParsePinArgument();
        if (gp < 0 || !ExpectStatementEnd())
            return;
        // The name has to be copied now, because reading the next pin replaces it.
        pins.emplace_back(gp, g_PinArgumentName);
    }
    for (const auto& [gp, name] : pins) {
        if (IsSystemReservedPin(gp))
            return SetInterpreterError(ReservedMessage(gp));
    }
    for (size_t index = 0; index < pins.size(); ++index) {
        const auto& [gp, name] = pins[index];
        SetRole(gp, role + " " + std::string(names[index]), false);
        g_PinState[gp].interrupt = PinInterrupt::None;
        g_PinState[gp].is_servo = false;
        NamePin(gp, name);
    }
    UpdatePinDisplay();
}

// SETPIN pin, mode [, option]
void StmtSetpin()
{
    const std::vector<std::u16string> arguments = SplitTopLevelArgs(GetRestOfStatement());
    // A bus role follows at least two pins. "SETPIN GP4, DIN, PULLUP" also has three arguments,
    // but its last word is no role, so it goes on to the ordinary path.
    if (arguments.size() >= 3 && IsBusRole(arguments.back())) {
        // The arguments are parsed from copies, so the statement's own scan position must be moved
        // past them separately.
        SkipRestOfStatement();
        return SetpinDeviceRole(arguments, common::UpperCase(common::ToUtf8(arguments.back())));
    }
    const int gp = ParsePinArgument();
    if (gp < 0)
        return;
    // Copied before the mode is read, since the shared name belongs to the latest pin argument
    // only.
    const std::string name = g_PinArgumentName;
    if (!RequireOr(!IsSystemReservedPin(gp), [gp] { return ReservedMessage(gp); }) || !ExpectText(","))
        return;

    // Must be read before ForgetUse, which clears the servo mark.
    const bool was_servo = g_PinState[gp].mode == PinMode::Pwm && g_PinState[gp].is_servo;
    ForgetUse(gp);
    // The digit 0, another way to write OFF, is no name and is therefore tried before ScanName.
    const std::string word = AcceptText("0") ? "0" : ScanName();
    ApplyMode(gp, word, was_servo);
    // A pin gets its name only from a SETPIN that succeeded, although its earlier use is gone by
    // now either way.
    if (!ExpectStatementEnd())
        return;
    NamePin(gp, name);
    UpdatePinDisplay();
}

// PIN(pin) = value
void StmtPinAssign()
{
    if (!ExpectChar(u'('))
        return;
    const int gp = ParsePinArgument();
    if (gp < 0 || !ExpectChar(u')') || !ExpectChar(u'='))
        return;
    const double value = EvalNumber();
    if (!ExpectStatementEnd())
        return;
    // The value has been evaluated by now, so an error in the expression is reported before a
    // wrong pin mode.
    if (!RequireOr(g_PinState[gp].mode == PinMode::DigitalOut, [gp] {
            return "Pin " + GpText(gp) + " is not set as an output (use SETPIN " + GpText(gp) + ", DOUT)";
        }))
        return;
    // Any value but 0 is high, including 0.5 and -1.
    SetOutputLevel(gp, value != 0);
}

void SetOutputLevel(int gp, bool level)
{
    // Writing the same level again costs no display update, which matters in a fast loop. The
    // pin's mode is not tested here; PIN( ) = and PULSE test it before they call.
    if (g_PinState[gp].level == level)
        return;
    g_PinState[gp].level = level;
    UpdatePinDisplay();
}

} // namespace host
