/*
 * Shares the chip's single edge callback among its users, each listening to one pin at a time.
 */
#include "firmware/devices/pins/pin_edges.h"

#include <array>
#include <utility>

#include "firmware/devices/pins/pin_table.h"
#include "firmware/sim/chip/sio.h"
#include "firmware/sim/sdk/gpio.h"

namespace fw {
namespace {

// By user; 0 while it listens to none.
std::array<int, static_cast<int>(EdgeUser::OneShot) + 1> enabled_pins;

void gpio_callback(unsigned gpio, uint32_t events)
{
    // The levels are sampled once, so every listener sees the same snapshot.
    EdgeListener::RunAll({gpio, events, GpioInputs()});
}

} // namespace

void EnablePinEdges(EdgeUser user, int pin, uint32_t edges)
{
    // The slot holds one pin, so the former one must be switched off before its number is
    // overwritten.
    DisablePinEdges(user);
    enabled_pins[static_cast<int>(user)] = pin;
    gpio_set_irq_enabled_with_callback(GpioOf(pin), edges, true, gpio_callback);
}

void DisablePinEdges(EdgeUser user)
{
    if (const int pin = std::exchange(enabled_pins[static_cast<int>(user)], 0))
        gpio_set_irq_enabled(GpioOf(pin), GPIO_IRQ_EDGE_BOTH, false);
}

} // namespace fw
