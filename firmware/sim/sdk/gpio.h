// The chip's general-purpose pins, by GP number (0-47).
#pragma once

#include <cstdint>

namespace fw {

enum class GpioFunction {
    Hstx = 0,
    Spi = 1,
    Uart = 2,
    I2c = 3,
    Pwm = 4,
    Sio = 5,
    Pio0 = 6,
    Pio1 = 7,
    Pio2 = 8,
    XipCs1 = 9,
    None = 31
};

// A plain input with its output latch low.
void gpio_init(unsigned gpio);
void gpio_deinit(unsigned gpio);
void gpio_set_function(unsigned gpio, GpioFunction function);
GpioFunction gpio_get_function(unsigned gpio);

inline constexpr bool GPIO_IN = false;
inline constexpr bool GPIO_OUT = true;
void gpio_set_dir(unsigned gpio, bool out);
void gpio_put(unsigned gpio, bool level);
inline void gpioc_bit_out_put(unsigned gpio, bool level)
{
    gpio_put(gpio, level);
}
void gpio_toggle(unsigned gpio);
// The level on the pin.
bool gpio_get(unsigned gpio);
// The output latch.
bool gpio_get_out_level(unsigned gpio);

void gpio_set_input_enabled(unsigned gpio, bool on);
void gpio_set_pulls(unsigned gpio, bool up, bool down);
inline void gpio_pull_up(unsigned gpio)
{
    gpio_set_pulls(gpio, true, false);
}
inline void gpio_pull_down(unsigned gpio)
{
    gpio_set_pulls(gpio, false, true);
}
inline void gpio_disable_pulls(unsigned gpio)
{
    gpio_set_pulls(gpio, false, false);
}

// Electrical settings, which make no difference to a simulated pin.
enum class DriveStrength { Ma2, Ma4, Ma8, Ma12 };
enum class SlewRate { Slow, Fast };
enum class GpioOverride { Normal, Invert, Low, High };
inline void gpio_set_drive_strength(unsigned /*gpio*/, DriveStrength) {}
inline void gpio_set_slew_rate(unsigned /*gpio*/, SlewRate) {}
inline void gpio_set_input_hysteresis_enabled(unsigned /*gpio*/, bool /*on*/) {}
inline void gpio_set_inover(unsigned /*gpio*/, GpioOverride) {}
inline void gpio_set_outover(unsigned /*gpio*/, GpioOverride) {}

// Only edges are delivered, at most one a pin and tick.
inline constexpr uint32_t GPIO_IRQ_LEVEL_LOW = 1;
inline constexpr uint32_t GPIO_IRQ_LEVEL_HIGH = 2;
inline constexpr uint32_t GPIO_IRQ_EDGE_FALL = 4;
inline constexpr uint32_t GPIO_IRQ_EDGE_RISE = 8;
inline constexpr uint32_t GPIO_IRQ_EDGE_BOTH = GPIO_IRQ_EDGE_FALL | GPIO_IRQ_EDGE_RISE;

constexpr uint32_t EdgeTo(bool level)
{
    return level ? GPIO_IRQ_EDGE_RISE : GPIO_IRQ_EDGE_FALL;
}

using GpioCallback = void (*)(unsigned gpio, uint32_t events);

void gpio_set_irq_enabled(unsigned gpio, uint32_t events, bool on);
// There is one callback for all pins; null keeps the present one.
void gpio_set_irq_enabled_with_callback(unsigned gpio, uint32_t events, bool on, GpioCallback callback);

// The edges latched on the pin since they were last acknowledged, whether enabled or not.
uint32_t gpio_get_latched_edges(unsigned gpio);
void gpio_acknowledge_irq(unsigned gpio, uint32_t events);

// For simulated devices, as interrupt work: whether the firmware listens for the edge, and its delivery if so.
bool IsGpioEdgeEnabled(unsigned gpio, uint32_t edge);
void RaiseGpioEdge(unsigned gpio, uint32_t edge);
// For the input computation, with interrupts held off.
void LatchGpioEdge(unsigned gpio, uint32_t edge);

// For a simulated block that moves pins faster than the tick looks: raises the edges between two input words now, so
// that the tick does not raise them again. With the tick's interrupt work held off.
void RaiseGpioEdges(uint64_t before, uint64_t after);
// Whether any GPIO has an edge interrupt enabled; without one there is nobody to raise edges for.
bool AnyGpioEdgeEnabled();

} // namespace fw
