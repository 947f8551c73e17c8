#include "host/interpreter/hardware/pins/pin_inputs.h"

#include "host/devices/models/core_link.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/run/run_state.h"

namespace host {
namespace {

// Spares the run a search of all the pins after every statement.
bool g_may_have_interrupt = false;

void OnPinLevelChange(int gp)
{
    PinState& pin = g_PinState[gp];
    const PinInterrupt edge = pin.level ? PinInterrupt::Rising : PinInterrupt::Falling;
    if (pin.interrupt == edge || pin.interrupt == PinInterrupt::Both)
        g_may_have_interrupt = pin.interrupt_pending = true;
}

// The lowest pin first.
std::string TakePinInterrupt()
{
    const auto pin = std::ranges::find(g_PinState, true, &PinState::interrupt_pending);
    g_may_have_interrupt = pin != g_PinState.end();
    if (!g_may_have_interrupt)
        return {};
    pin->interrupt_pending = false;
    return pin->interrupt_routine;
}

const InterruptSource kInterrupt{InterruptPriority::Pin, [] { return g_may_have_interrupt; }, TakePinInterrupt};

} // namespace

void TogglePinInput(int gp)
{
    PinState& pin = g_PinState[gp];
    pin.level = !pin.level;
    if (g_CoreRunActive)
        g_CoreApi.qln_pin_drive(gp, pin.level);
    else if (IsRunActive())
        OnPinLevelChange(gp);
    UpdatePinDisplay();
}

} // namespace host
