#include "firmware/system/interrupts/pin_interrupts.h"

#include "firmware/devices/pins/pin_io.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/sim/chip/registers.h"
#include "firmware/sim/sdk/gpio.h"

#include <algorithm>

namespace fw {

constinit PinInterrupt inttbl[kMaxPinInterrupts] = {};

namespace {

constexpr int kGpiosPerBank = 8;
constexpr int kBanks = kMaxGpios / kGpiosPerBank;

// The edges being watched, laid out as in the chip's raw interrupt registers.
constinit uint32_t IntPinMask[kBanks] = {};

void Watch(int pin, bool on)
{
    const unsigned gpio = GpioOf(pin);
    const uint32_t edges = GPIO_IRQ_EDGE_BOTH << gpio % kGpiosPerBank * 4;
    uint32_t& mask = IntPinMask[gpio / kGpiosPerBank];
    mask = on ? mask | edges : mask & ~edges;
    IntReady.pin_armed = std::ranges::any_of(IntPinMask, [](uint32_t bank) { return bank != 0; });
}

bool Fires(PinEdge edge, int from, int to)
{
    return edge == PinEdge::Rising ? to > from : edge == PinEdge::Falling ? to < from : to != from;
}

} // namespace

void IntPinArm(int pin)
{
    gpio_acknowledge_irq(GpioOf(pin), GPIO_IRQ_EDGE_BOTH);
    Watch(pin, true);
}

void IntPinDisarm(int pin)
{
    Watch(pin, false);
}

void IntPinsClear()
{
    std::ranges::fill(IntPinMask, 0);
    IntReady.pin_armed = false;
}

bool PinEdgeLatched()
{
    for (int bank = 0; bank < kBanks; ++bank) {
        if (IntPinMask[bank] && (gpio_raw_interrupts(bank) & IntPinMask[bank]))
            return true;
    }
    return false;
}

InterruptRoutine PinInterruptDue()
{
    for (PinInterrupt& entry : inttbl) {
        if (entry.pin == 0)
            continue;
        // Cleared before the level is read, so that an edge in between is looked at again.
        gpio_acknowledge_irq(GpioOf(entry.pin), GPIO_IRQ_EDGE_BOTH);
        const int level = ExtInp(entry.pin);
        const bool fires = Fires(entry.edge, entry.last_level, level);
        entry.last_level = level;
        if (fires)
            return entry.routine;
    }
    return nullptr;
}

} // namespace fw
