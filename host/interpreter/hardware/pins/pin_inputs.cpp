/*
 * Answers PIN( ) readings and carries input edges, counted signals and the heartbeat through the
 * pin model. TogglePinInput flips a level and tells the device link. SeeInputEdge expects that new
 * level to be in place already, passes it to the one-shot and marks a matching interrupt as
 * pending on its pin. The run then collects the routine through TakePinInterrupt, one pin at a
 * time, while CountEdges and Blink advance with the clock as background services.
 */
#include "host/interpreter/hardware/pins/pin_inputs.h"

#include "host/devices/models/device_link.h"
#include "host/devices/models/pins.h"
#include "host/devices/models/sensors.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/integers.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/hardware/pins/pin_argument.h"
#include "host/interpreter/hardware/pins/pin_statements.h"
#include "platform/clock.h"

#include <cmath>

namespace host {
namespace {

constexpr int64_t kHeartbeatPeriodMs = 1000;
constexpr double kAdcFullScale = 4095;

// Spares the run a search of all the pins after every statement.
bool g_may_have_interrupt = false;

int64_t g_next_heartbeat_ms = 0;

// The lowest pin first.
std::string TakePinInterrupt()
{
    const auto pin = std::ranges::find(g_PinState, true, &PinState::interrupt_pending);
    // The flag falls only when a search finds nothing. Taking the last pending interrupt therefore
    // leaves it up, and the next call searches once more and lowers it.
    g_may_have_interrupt = pin != g_PinState.end();
    if (!g_may_have_interrupt)
        return {};
    pin->interrupt_pending = false;
    return pin->interrupt_routine;
}

// A CIN input counts the signal that its slider stands for, at the rate the slider gives.
void CountEdges(int64_t)
{
    const double seconds = TimeSinceLastService() / 1000.0;
    for (int gp = 0; gp < kGpPinCount; ++gp) {
        PinState& pin = g_PinState[gp];
        // A 50 Hz signal over 100 ms adds 5 counts, or 10 when both edges count. The fraction is
        // kept in the count, so short service intervals lose nothing.
        if (pin.mode == PinMode::Counting && pin.counter == CounterKind::Count)
            pin.count += GetPinInputFrequency(gp) * seconds * (pin.counts_both_edges ? 2 : 1);
    }
}

void Blink(int64_t now)
{
    if (!g_HeartbeatOn || !AdvancePeriodicTimer(g_next_heartbeat_ms, kHeartbeatPeriodMs, now))
        return;
    g_PinState[kHeartbeatPin].level = !g_PinState[kHeartbeatPin].level;
    UpdatePinDisplay();
}

const InterruptSource kInterrupt{InterruptPriority::Pin, [] { return g_may_have_interrupt; }, TakePinInterrupt};
const BackgroundService kCounters{ServiceOrder::Counters, CountEdges};
const BackgroundService kHeartbeat{ServiceOrder::Heartbeat, Blink};
const RunReset kReset{[] { g_may_have_interrupt = false; }};

void ReadPin(int gp, InterpValue& result)
{
    const PinState& pin = g_PinState[gp];
    if (!RequireOr(!IsOneshotPin(gp), [gp] { return "Pin " + GpText(gp) + " is not an input"; }))
        return;
    // A raw reading scales the volts to 0 to 4095: half the supply gives 2047.5, which rounds to
    // 2048.
    if (pin.mode == PinMode::AnalogIn && pin.analog_raw)
        SetValueInteger(result, RoundHalfAway(pin.volts / kSupplyVolts * kAdcFullScale));
    else if (pin.mode == PinMode::AnalogIn)
        SetValueFloat(result, pin.volts);
    else if (pin.mode == PinMode::Counting)
        SetValueFloat(result, ReadCountingPin(gp));
    else
        SetValueInteger(result, pin.level);
}

} // namespace

void SeeInputEdge(int gp)
{
    PinState& pin = g_PinState[gp];
    OnOneshotTriggerLevel(gp, pin.level);
    const PinInterrupt edge = pin.level ? PinInterrupt::Rising : PinInterrupt::Falling;
    // Both flags are needed: the pin's own says which routine to run, and the shared one makes the
    // run look for it.
    if (pin.interrupt == edge || pin.interrupt == PinInterrupt::Both)
        g_may_have_interrupt = pin.interrupt_pending = true;
}

void TogglePinInput(int gp)
{
    PinState& pin = g_PinState[gp];
    pin.level = !pin.level;
    // The level must be flipped first, because the link is given only the pin number.
    CurrentDeviceLink().DriveInputLevel(gp);
    UpdatePinDisplay();
}

void StartHeartbeat()
{
    g_HeartbeatOn = true;
    g_next_heartbeat_ms = platform::ElapsedMilliseconds() + kHeartbeatPeriodMs;
}

// PIN(pin) | PIN(TEMP) | PIN(BOOTSEL)
void FnPin(InterpValue& result)
{
    if (!ExpectChar(u'('))
        return;
    // Most readings are of a GP name, which is no keyword.
    const bool may_be_keyword = (PeekChar() | 0x20) == 't' || (PeekChar() | 0x20) == 'b';
    // Setting bit 0x20 folds an ASCII letter to lower case, so T (0x54) and t (0x74) both pass the
    // quick test above.
    if (may_be_keyword && AcceptKeyword("TEMP")) {
        SetValueFloat(result, g_SensorTemperature);
    } else if (may_be_keyword && AcceptKeyword("BOOTSEL")) {
        SetValueInteger(result, 0); // the simulated board's button is never held
    } else {
        const int gp = ParsePinArgument();
        if (gp < 0)
            return;
        ReadPin(gp, result);
    }
    ReadChar(u')');
}

} // namespace host
