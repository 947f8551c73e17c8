/*
 * Counts milliseconds in four slots and calls a routine each time a slot's period has run out.
 * TickSetTicks advances the active slots and signals when one expires; SetTickDue then finds that
 * slot for the dispatcher, winds its timer back and gives its routine. Pausing only stops the
 * counting, so a resumed slot goes on from where it was.
 */
#include "firmware/system/interrupts/settick.h"

#include "firmware/interpreter/basic.h"
#include "firmware/sim/runtime/tick.h"

#include <climits>

namespace fw {

namespace {

struct TickSlot {
    InterruptRoutine routine = nullptr;
    volatile uint32_t period = 0;
    volatile uint32_t timer = 0; // the routine is due once this exceeds the period
    volatile bool active = false;

    void Start(InterruptRoutine new_routine, uint32_t new_period)
    {
        // The tick skips inactive slots, so it cannot see a half-changed one.
        active = false;
        routine = new_routine;
        period = new_period;
        timer = 0;
        active = new_period != 0;
    }
};

constexpr int kTickSlots = 4;
constinit TickSlot slots[kTickSlots];

} // namespace

void TickSetTicks()
{
    for (TickSlot& slot : slots) {
        if (!slot.active)
            continue;
        if (slot.timer == slot.period)
            IntSignal();
        slot.timer = slot.timer + 1;
    }
}

InterruptRoutine SetTickDue()
{
    for (TickSlot& slot : slots) {
        if (!slot.routine || slot.timer <= slot.period)
            continue;
        // Periods that were missed are dropped, but the phase is kept.
        host_irq_disable();
        // With period 5 and the timer at 13, (13 - 1) % 5 + 1 gives 3: two expiries become one
        // call, and the next follows three ticks later.
        slot.timer = (slot.timer - 1) % slot.period + 1;
        host_irq_enable();
        return slot.routine;
    }
    return nullptr;
}

void ClearSetTicks()
{
    for (TickSlot& slot : slots)
        slot.Start(nullptr, 0);
}

// SETTICK period | PAUSE | RESUME, routine [, number]
void cmd_settick()
{
    const Arguments args(cmdline, 2, 3);
    TickSlot& slot = slots[args.Int(2, 1, kTickSlots, 1) - 1];
    if (args.Is(0, "PAUSE")) {
        slot.active = false;
    } else if (args.Is(0, "RESUME")) {
        slot.active = true;
    } else {
        const uint32_t period = args.Int(0, 0, INT_MAX);
        slot.Start(period ? GetIntAddress(args[1]) : nullptr, period);
    }
}

} // namespace fw
