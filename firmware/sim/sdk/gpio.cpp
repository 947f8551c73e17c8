/*
 * Turns the SDK's pin calls into writes to the simulated control, pad and SIO registers, and turns
 * level changes into calls of the one shared callback. Edges reach it on two paths: the tick
 * compares the inputs with s_last_in, while RaiseGpioEdges reports a change at once. Both paths
 * bring s_last_in up to date, so that the other does not raise the same edge again. The latched
 * edges in the raw interrupt registers are separate and do not depend on which events are enabled.
 */
#include "firmware/sim/sdk/gpio.h"

#include <array>
#include <atomic>

#include "firmware/sim/chip/pin_levels.h"
#include "firmware/sim/chip/registers.h"
#include "firmware/sim/chip/sio.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/tick.h"

namespace fw {
namespace {

constinit std::array<std::atomic<uint32_t>, kMaxGpios> s_irq_events{};
std::atomic<GpioCallback> s_gpio_cb = nullptr;
// The levels up to which edges have been raised, one bit for each GPIO.
uint64_t s_last_in = 0;

// Each GPIO has four bits in the raw interrupt registers.
Register& EventRegister(unsigned gpio)
{
    // Eight pins share a register: GPIO 13 is in register 1, at shift 5 * 4 = 20.
    return gpio_raw_interrupts(gpio / 8);
}
unsigned EventShift(unsigned gpio)
{
    return gpio % 8 * 4;
}

void DeliverEdges(uint64_t)
{
    qln_gpio_update_in();
    const uint64_t levels = GpioInputs();
    const uint64_t changed = levels ^ s_last_in;
    // Stored before the callbacks run, since a callback that enables an interrupt changes
    // s_last_in itself and a later store would undo that.
    s_last_in = levels;
    ForEachGpio(changed, [levels](unsigned gpio) { RaiseGpioEdge(gpio, EdgeTo(levels & GpioBit(gpio))); });
}

const TickStep kStep{TickStage::GpioEdges, DeliverEdges};

} // namespace

void gpio_init(unsigned gpio)
{
    // The direction and the latch come first, so that the pin does not drive a stale level when
    // SIO takes it over.
    gpio_set_dir(gpio, GPIO_IN);
    gpio_put(gpio, false);
    gpio_set_function(gpio, GpioFunction::Sio);
}

void gpio_deinit(unsigned gpio)
{
    gpio_set_function(gpio, GpioFunction::None);
}

void gpio_set_function(unsigned gpio, GpioFunction function)
{
    hw_write_masked(gpio_control(gpio).ctrl, static_cast<uint32_t>(function), GpioControl::kFunctionMask);
}

GpioFunction gpio_get_function(unsigned gpio)
{
    return static_cast<GpioFunction>(gpio_control(gpio).ctrl & GpioControl::kFunctionMask);
}

void gpio_set_dir(unsigned gpio, bool out)
{
    SioWriteAll(out ? SioOp::OeSet : SioOp::OeClear, GpioBit(gpio));
}
void gpio_put(unsigned gpio, bool level)
{
    SioWriteAll(level ? SioOp::OutSet : SioOp::OutClear, GpioBit(gpio));
}
void gpio_toggle(unsigned gpio)
{
    SioWriteAll(SioOp::OutToggle, GpioBit(gpio));
}
bool gpio_get(unsigned gpio)
{
    // GPIO 35 is bit 3 of the high word.
    return (gpio < 32 ? qln_sio_in() : qln_sio_hi_in()) >> gpio % 32 & 1;
}
bool gpio_get_out_level(unsigned gpio)
{
    return GpioOutputs() & GpioBit(gpio);
}

void gpio_set_input_enabled(unsigned gpio, bool on)
{
    hw_write_masked(gpio_pad(gpio), on ? kPadInputEnable : 0, kPadInputEnable);
}

void gpio_set_pulls(unsigned gpio, bool up, bool down)
{
    // Both pull bits are written together, so asking for one pull removes the other.
    hw_write_masked(gpio_pad(gpio), (up ? kPadPullUp : 0) | (down ? kPadPullDown : 0), kPadPullUp | kPadPullDown);
    qln_gpio_update_in();
}

void gpio_set_irq_enabled(unsigned gpio, uint32_t events, bool on)
{
    if (gpio >= kMaxGpios)
        return;
    // The tick reads and writes s_last_in too, so its work is held off. The XOR below copies this
    // pin's bit alone: for GPIO 1, last levels 0b00 and inputs 0b11 give 0b10.
    host_irq_disable();
    // What happened to the pin before anybody listened, such as its pull-up taking effect, is no edge.
    if (s_irq_events[gpio] == 0)
        s_last_in ^= (s_last_in ^ GpioInputs()) & GpioBit(gpio);
    s_irq_events[gpio] = on ? s_irq_events[gpio] | events : s_irq_events[gpio] & ~events;
    host_irq_enable();
}

void gpio_set_irq_enabled_with_callback(unsigned gpio, uint32_t events, bool on, GpioCallback callback)
{
    gpio_set_irq_enabled(gpio, events, on);
    if (callback)
        s_gpio_cb = callback;
}

uint32_t gpio_get_latched_edges(unsigned gpio)
{
    return EventRegister(gpio) >> EventShift(gpio) & GPIO_IRQ_EDGE_BOTH;
}

void gpio_acknowledge_irq(unsigned gpio, uint32_t events)
{
    // In one instruction, since a tick may latch a neighbour's edge at any moment.
    __atomic_fetch_and(&EventRegister(gpio), ~(events << EventShift(gpio)), __ATOMIC_RELAXED);
}

void LatchGpioEdge(unsigned gpio, uint32_t edge)
{
    hw_set_bits(EventRegister(gpio), edge << EventShift(gpio));
}

bool AnyGpioEdgeEnabled()
{
    // Without a callback no edge is delivered, whatever events are enabled.
    if (!s_gpio_cb)
        return false;
    for (const std::atomic<uint32_t>& events : s_irq_events) {
        if (events != 0)
            return true;
    }
    return false;
}

void RaiseGpioEdges(uint64_t before, uint64_t after)
{
    const uint64_t changed = before ^ after;
    // Takes over the changed pins only, so that a difference on another pin is still there for the
    // tick to find.
    s_last_in = (s_last_in & ~changed) | (after & changed);
    ForEachGpio(changed, [after](unsigned gpio) { RaiseGpioEdge(gpio, EdgeTo(after & GpioBit(gpio))); });
}

bool IsGpioEdgeEnabled(unsigned gpio, uint32_t edge)
{
    // The range check must come first, as it guards the array index.
    return gpio < kMaxGpios && s_gpio_cb && (s_irq_events[gpio] & edge);
}

void RaiseGpioEdge(unsigned gpio, uint32_t edge)
{
    if (IsGpioEdgeEnabled(gpio, edge))
        s_gpio_cb.load()(gpio, edge);
}

} // namespace fw
