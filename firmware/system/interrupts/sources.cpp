/*
 * Holds the ordered table of what can interrupt a BASIC program. FirstDueRoutine walks it from the
 * top and stops at the first row that gives a routine, so the rows below are not asked and keep
 * their events for a later scan. AnySourceIsPolled tells the dispatcher whether scanning after
 * every statement has to go on.
 */
#include "firmware/graphics/gui/touch_processing.h"
#include "firmware/system/interrupts/sources.h"

#include "firmware/devices/pins/adc_capture.h"
#include "firmware/devices/pio/pio_dma.h"
#include "firmware/graphics/sprites/collision_interrupts.h"
#include "firmware/devices/serial/serial_ports.h"
#include "firmware/devices/buses/i2c_bus.h"
#include "firmware/devices/panels/keypad.h"
#include "firmware/devices/buses/wii_controllers.h"
#include "firmware/network/network.h"
#include "firmware/sound/sound.h"
#include "firmware/system/console/console.h"
#include "firmware/system/edition_steps.h"
#include "firmware/system/interrupts/pin_interrupts.h"
#include "firmware/system/interrupts/settick.h"
#include "firmware/system/statement_calls.h"
#include "firmware/system/time/ir_decoder.h"

namespace fw {

namespace {

struct InterruptSource {
    // Gives the routine to enter and acknowledges the event, or gives null.
    InterruptRoutine (*due)();
    // For a source that cannot signal: whether it is attached, and must be asked after every statement.
    bool (*polled)() = nullptr;
};

// The usual kind of source: a routine, and a flag that its event sets.
template <InterruptRoutine& kRoutine, auto& kFlag>
InterruptRoutine WhenFlagged()
{
    // An event that comes while no routine is attached leaves its flag set, since the flag is
    // cleared only when the routine is given.
    return TakeFlaggedRoutine(kRoutine, kFlag);
}

InterruptRoutine AnyKeyDue()
{
    // Nothing is acknowledged here, so the source is due again at each scan for as long as
    // kbhitConsole reports waiting characters.
    return OnKeyGOSUB && kbhitConsole() > 0 ? OnKeyGOSUB : nullptr;
}

// A row's position is its priority, so moving one changes which routine runs first. The row for
// INTERRUPT is polled because CSubComplete gets set without a signal.
constexpr InterruptSource kSources[] = {
    {TakeDuePidRoutine, AnyPidChannelActive},
    {WhenFlagged<KeyInterrupt, Keycomplete>},
    {AnyKeyDue},
    {WhenFlagged<OnPS2GOSUB, PS2int>},
    {PioInterruptDue, PioInterruptPolled},
    {GuiInterruptDue},
    {WhenFlagged<COLLISIONInterrupt, CollisionFound>},
    {WhenFlagged<STCollisionInterrupt, STCollisionFound>},
    {OnlyIf(kEdition.has_network, NetworkInterruptDue)},
    {ControllerInterruptDue},
    {AdcInterruptDue, AdcInterruptPolled},
    {I2CSlaveInterruptDue},
    {PlayInterruptDue},
    {SerialInterruptDue, SerialInterruptPolled},
    {WhenFlagged<IrInterrupt, IrGotMsg>},
    {KeypadInterruptDue, KeypadInterruptPolled},
    {WhenFlagged<CSubInterrupt, CSubComplete>, [] { return CSubInterrupt != nullptr; }},
    {PinInterruptDue},
    {SetTickDue},
};

} // namespace

InterruptRoutine FirstDueRoutine()
{
    for (const InterruptSource& source : kSources) {
        // A row may have no due function, and is then passed over.
        if (const InterruptRoutine routine = source.due ? source.due() : nullptr)
            return routine;
    }
    return nullptr;
}

bool AnySourceIsPolled()
{
    for (const InterruptSource& source : kSources) {
        if (source.polled && source.polled())
            return true;
    }
    return false;
}

} // namespace fw
