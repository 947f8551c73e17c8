// The PWM slices, over the registers of pwm_hw().
#pragma once

#include <cstdint>

#include "firmware/sim/chip/registers.h"

namespace fw {

enum class PwmChannel { A = 0, B = 1 };

unsigned pwm_gpio_to_slice_num(unsigned gpio);
inline PwmChannel pwm_gpio_to_channel(unsigned gpio)
{
    return static_cast<PwmChannel>(gpio & 1);
}

void pwm_set_enabled(unsigned slice, bool on);
// Starts the slices in `mask` and stops all others, in the same cycle.
void pwm_set_mask_enabled(uint32_t mask);
uint32_t pwm_get_mask_enabled();

inline void pwm_set_wrap(unsigned slice, uint16_t top)
{
    pwm_hw().slice[slice].top = top;
}
inline void pwm_set_counter(unsigned slice, uint16_t count)
{
    pwm_hw().slice[slice].ctr = count;
}
inline uint16_t pwm_get_counter(unsigned slice)
{
    return pwm_hw().slice[slice].ctr;
}
void pwm_set_clkdiv(unsigned slice, float divider);
void pwm_set_chan_level(unsigned slice, PwmChannel channel, uint16_t level);
inline void pwm_set_both_levels(unsigned slice, uint16_t a, uint16_t b)
{
    pwm_hw().slice[slice].cc = uint32_t{b} << 16 | a;
}
void pwm_set_output_polarity(unsigned slice, bool invert_a, bool invert_b);
void pwm_set_phase_correct(unsigned slice, bool on);

// Routes the slice's wraps to PWM_IRQ_WRAP_0 (line 0) or PWM_IRQ_WRAP_1 (line 1).
void pwm_set_irq_enabled(int line, unsigned slice, bool on);
inline void pwm_clear_irq(unsigned slice)
{
    hw_clear_bits(pwm_hw().intr, 1u << slice);
}

// The slice's clock divider; a setting below 1 counts as 256.
double PwmDivider(unsigned slice);

} // namespace fw
