// PULSE, ONESHOT and PULSIN( ) on the host interpreter. The pulses end in the background service between statements.
#include "host/devices/models/pins.h"
#include "host/devices/models/sensors.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/hardware/pins/pin_argument.h"
#include "host/interpreter/hardware/pins/pin_statements.h"
#include "platform/clock.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

// The largest signed 32-bit number, which CheckTime's message also spells out.
constexpr int64_t kLongestTimeUs = 2147483647;
constexpr int64_t kUsualPulsinLimitUs = 100000;
// Far beyond any run, and short enough to be added to the clock's time without overflow.
constexpr double kLongestPulseMs = 0x1p62;

// The normal course is Idle, Delay, Pulse, HoldOff and Idle again. A delay or hold-off of 0 skips
// its step.
enum class OneshotStep { Idle, Delay, Pulse, HoldOff };

// The single one-shot's settings and its progress. The pins and times mean something only while it
// is armed, and the deadline only outside Idle.
struct Oneshot {
    bool armed = false;
    int trigger = -1;
    int output = -1;
    bool rising = true;
    bool retriggerable = false;
    int64_t delay_us = 0;
    int64_t width_us = 0;
    int64_t hold_off_us = 0;
    // The output's level when the one-shot was armed, to which StopOneshot returns it.
    bool idle_level = false;
    OneshotStep step = OneshotStep::Idle;
    // On the clock of Now, in milliseconds, while the settings above are in microseconds.
    int64_t deadline_ms = 0;
};
Oneshot g_Oneshot;

int64_t Now()
{
    return platform::ElapsedMilliseconds();
}

// Whole milliseconds from now, rounded up: the service between statements looks no closer than that.
int64_t DeadlineAfterUs(int64_t us)
{
    // 1 us and 1000 us both give 1 ms, 1001 us gives 2 ms, and 0 is due at once.
    return Now() + (us + 999) / 1000;
}

std::string NotAnOutput(int gp)
{
    return "Pin " + GpText(gp) + " is not set as an output (use SETPIN " + GpText(gp) + ", DOUT)";
}

void ToggleOneshotOutput()
{
    // Inverting makes the polarity follow the idle level: an output that idles high pulses low.
    SetOutputLevel(g_Oneshot.output, !g_PinState[g_Oneshot.output].level);
}

void Enter(OneshotStep step, int64_t us)
{
    // The time runs from this moment and not from the previous deadline, so a late service call
    // shifts the later steps as well.
    g_Oneshot.step = step;
    g_Oneshot.deadline_ms = DeadlineAfterUs(us);
}

// A trigger edge: the step that StepOneshot's table gives.
void TriggerOneshot()
{
    // From Idle an edge starts the sequence. With R, an edge during Delay or HoldOff starts it
    // afresh, and one during Pulse lengthens the pulse. Without R, edges are ignored until the
    // one-shot is idle again.
    Oneshot& shot = g_Oneshot;
    const bool may_start =
        shot.step == OneshotStep::Idle ||
        (shot.retriggerable && (shot.step == OneshotStep::Delay || shot.step == OneshotStep::HoldOff));
    if (may_start && shot.delay_us > 0) {
        Enter(OneshotStep::Delay, shot.delay_us);
    } else if (may_start) {
        ToggleOneshotOutput();
        Enter(OneshotStep::Pulse, shot.width_us);
    } else if (shot.retriggerable && shot.step == OneshotStep::Pulse) {
        // Only the deadline moves. Toggling here would end the pulse instead of extending it.
        Enter(OneshotStep::Pulse, shot.width_us);
    }
    UpdatePinDisplay();
}

void StopOneshot()
{
    // The armed test comes first because the output is -1 until a one-shot has been set up. The
    // mode is tested because a SETPIN may have given the pin another use since, whose level must
    // be left alone.
    const Oneshot& shot = g_Oneshot;
    if (shot.armed && g_PinState[shot.output].mode == PinMode::DigitalOut &&
        g_PinState[shot.output].level != shot.idle_level)
        SetOutputLevel(shot.output, shot.idle_level);
    g_Oneshot.armed = false;
    g_Oneshot.step = OneshotStep::Idle;
    g_Oneshot.deadline_ms = 0;
}

void EndPulses(int64_t now)
{
    for (int gp = 0; gp < kGpPinCount; ++gp) {
        PinState& pin = g_PinState[gp];
        // An end of 0 means that no pulse is running. It is cleared before the level turns back,
        // and ForgetUse clears it too, so a pin that is set up anew is not inverted later.
        if (pin.pulse_end_ms != 0 && now >= pin.pulse_end_ms) {
            pin.pulse_end_ms = 0;
            SetOutputLevel(gp, !pin.level);
        }
    }
}

void StepOneshot(int64_t now)
{
    Oneshot& shot = g_Oneshot;
    // At most one step is taken per service call, even when the clock has passed several.
    if (!shot.armed || shot.step == OneshotStep::Idle || now < shot.deadline_ms)
        return;
    switch (shot.step) {
    case OneshotStep::Delay:
        ToggleOneshotOutput();
        Enter(OneshotStep::Pulse, shot.width_us);
        break;
    case OneshotStep::Pulse:
        ToggleOneshotOutput();
        // Without a hold-off the one-shot is idle at once, and the very next edge can start it.
        if (shot.hold_off_us > 0)
            Enter(OneshotStep::HoldOff, shot.hold_off_us);
        else
            shot.step = OneshotStep::Idle;
        break;
    case OneshotStep::HoldOff:
    case OneshotStep::Idle: shot.step = OneshotStep::Idle; break;
    }
}

// A new run finds the one-shot disarmed, but its pins as they were.
void DisarmOneshot()
{
    // The pins and times stay in the record, so code that reads them must test armed first.
    g_Oneshot.armed = false;
    g_Oneshot.step = OneshotStep::Idle;
    g_Oneshot.deadline_ms = 0;
}

const BackgroundService kPulses{ServiceOrder::Pulses, EndPulses};
const BackgroundService kOneshot{ServiceOrder::Oneshot, StepOneshot};
const RunReset kReset{DisarmOneshot, ResetTime::RunStart};

bool CheckTime(int64_t value, int64_t lowest)
{
    return Require(value >= lowest && value <= kLongestTimeUs,
                   std::to_string(value) + " is invalid (valid is " + std::to_string(lowest) + " to 2147483647)");
}

// [R] trigger, edge, output, delay, width [, hold-off]
void ArmOneshot()
{
    // Everything is collected in a local record. A statement that is refused on the way leaves the
    // earlier one-shot armed and running.
    Oneshot shot{.retriggerable = AcceptKeyword("R")};
    shot.trigger = ParsePinArgument();
    if (shot.trigger < 0 || !ExpectText(",", "Syntax"))
        return;
    const std::string edge = ScanName();
    if (!ExpectText(",", "Syntax"))
        return;
    shot.output = ParsePinArgument();
    if (shot.output < 0 || !ExpectText(",", "Syntax"))
        return;
    shot.delay_us = EvalInteger();
    if (!ExpectText(",", "Syntax"))
        return;
    shot.width_us = EvalInteger();
    ScanOptionalCommaInt(shot.hold_off_us);
    if (!ExpectStatementEnd())
        return;

    const PinState& trigger = g_PinState[shot.trigger];
    const PinState& output = g_PinState[shot.output];
    if (!Require(shot.trigger != shot.output, "Pins must be different"))
        return;
    if (edge == "POSITIVE" || edge == "RISING")
        shot.rising = true;
    else if (edge == "NEGATIVE" || edge == "FALLING")
        shot.rising = false;
    else
        return SetInterpreterError("Trigger must be POSITIVE or NEGATIVE");
    // A delay or hold-off may be 0, but a width must be at least 1 us.
    if (!Require(trigger.mode == PinMode::Off || trigger.mode == PinMode::DigitalIn,
                 "Trigger pin " + GpText(shot.trigger) + " is in use") ||
        !Require(output.mode == PinMode::Off || output.mode == PinMode::DigitalOut,
                 "Output pin " + GpText(shot.output) + " must be OFF or DOUT") ||
        !CheckTime(shot.delay_us, 0) || !CheckTime(shot.width_us, 1) || !CheckTime(shot.hold_off_us, 0))
        return;

    // Has to come before the idle level is read below: if the old one-shot is in the middle of a
    // pulse on the same output, its pulse level would otherwise be taken as the idle one.
    StopOneshot();
    if (trigger.mode == PinMode::Off) {
        g_PinState[shot.trigger].mode = PinMode::DigitalIn;
        // Starts at the level opposite to the edge, so the first click makes the edge that
        // triggers: for RISING the input starts low.
        g_PinState[shot.trigger].level = !shot.rising;
    }
    if (output.mode == PinMode::Off) {
        MakePinOutput(shot.output);
        g_PinState[shot.output].level = false;
    }
    // An output that was already DOUT keeps its level, so a high one gives low pulses; one that
    // was off has just been set low.
    shot.idle_level = g_PinState[shot.output].level;
    shot.armed = true;
    g_Oneshot = shot;
    UpdatePinDisplay();
}

} // namespace

// PULSE pin, width
void StmtPulse()
{
    const int gp = ParsePinArgument();
    if (gp < 0 || !ExpectText(","))
        return;
    const double width_ms = EvalNumber();
    // A width of zero or less, or NaN, ends the statement without a pulse and without an error.
    if (!ExpectStatementEnd() ||
        !RequireOr(g_PinState[gp].mode == PinMode::DigitalOut, [gp] { return NotAnOutput(gp); }) || !(width_ms > 0))
        return;
    PinState& pin = g_PinState[gp];
    // A second PULSE on a running one only moves its end.
    if (pin.pulse_end_ms == 0)
        SetOutputLevel(gp, !pin.level);
    // A width is rounded up to whole milliseconds and is at least 1: 0.2 gives 1 and 2.3 gives 3.
    // A repeated PULSE counts its width from now, not from the old end.
    pin.pulse_end_ms = Now() + static_cast<int64_t>(std::ceil(std::clamp(width_ms, 1.0, kLongestPulseMs)));
    UpdatePinDisplay();
}

// ONESHOT [R] trigger, POSITIVE | RISING | NEGATIVE | FALLING, output, delay, width [, hold-off] | ONESHOT DISABLE
void StmtOneshot()
{
    if (!AcceptKeyword("DISABLE"))
        return ArmOneshot();
    if (!ExpectStatementEnd())
        return;
    // Ends a pulse that is under way by returning the output to its idle level.
    StopOneshot();
    UpdatePinDisplay();
}

// PULSIN(pin, polarity [, timeout [, timeout]])
void FnPulsin(InterpValue& result)
{
    if (!ExpectText("("))
        return;
    const int gp = ParsePinArgument();
    if (gp < 0 || !ExpectText(",", "PULSIN needs a pin and a polarity"))
        return;
    EvalNumber(); // the simulated pulse has the polarity asked for
    int64_t limit_us = kUsualPulsinLimitUs;
    // Both timeouts go into the same variable, so the second, when given, is the one that counts:
    // 500 and then 2000 gives a limit of 2000 us.
    ScanOptionalCommaInt(limit_us);
    ScanOptionalCommaInt(limit_us);
    if (!ExpectText(")") || !RequireOr(g_PinState[gp].mode == PinMode::DigitalIn, [gp] {
            return "Pin " + std::to_string(GetPhysicalPin(gp)) + " is not set as a digital input (SETPIN pin, DIN)";
        }))
        return;
    NoteSensorRead(g_SensorState.distance_last_read, "PULSIN on " + GpText(gp));
    // A pulse longer than the limit counts as not seen: a width of 1500 us with a limit of 1000
    // gives -1.
    const bool seen = !g_SensorState.no_pulse && g_SensorState.pulse_width_us <= limit_us;
    SetValueInteger(result, seen ? g_SensorState.pulse_width_us : -1);
}

bool IsOneshotPin(int gp)
{
    return g_Oneshot.armed && (gp == g_Oneshot.trigger || gp == g_Oneshot.output);
}

void OnOneshotTriggerLevel(int gp, bool level)
{
    // A rising trigger fires when the new level is high and a falling one when it is low. Clicks
    // while no program runs do not trigger.
    if (g_Oneshot.armed && gp == g_Oneshot.trigger && IsRunActive() && level == g_Oneshot.rising)
        TriggerOneshot();
}

} // namespace host
