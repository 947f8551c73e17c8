#include "firmware/system/interrupts/pin_interrupts.h"

#include "firmware/devices/pins/pin_io.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/sim/chip/registers.h"
#include "firmware/sim/runtime/tick.h"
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

// The edges latched on the pin, which are then forgotten.
uint32_t TakeEdges(unsigned gpio)
{
    const uint32_t edges = gpio_get_latched_edges(gpio);
    gpio_acknowledge_irq(gpio, edges);
    return edges;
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
        const unsigned gpio = GpioOf(entry.pin);
        // With the tick held off, the edges taken are exactly those up to the level read: the read itself may latch
        // one, and a later edge stays latched for the next look.
        host_irq_disable();
        uint32_t edges = TakeEdges(gpio);
        const int level = ExtInp(entry.pin);
        edges |= TakeEdges(gpio);
        host_irq_enable();
        // A pin that went away and came back since the last look had an edge each way, though its level is the same:
        // a click on the board can be that quick, and the program may even have read the level in between.
        const bool missed_pulse = level == entry.last_level && edges == GPIO_IRQ_EDGE_BOTH;
        const bool fires = missed_pulse || Fires(entry.edge, entry.last_level, level);
        entry.last_level = level;
        if (fires)
            return entry.routine;
    }
    return nullptr;
}

} // namespace fw
