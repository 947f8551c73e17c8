// What makes the RP2350's PWM slices count, as far as the firmware can notice: the wraps that it routes to
// PWM_IRQ_WRAP_1, and the edges that a slice counts on its B pin.
#include <algorithm>
#include <array>
#include <cmath>

#include "firmware/sim/chip/pin_levels.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/tick.h"
#include "firmware/sim/sdk/clocks.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sim/sdk/pwm.h"

namespace fw {
namespace {

constexpr uint64_t kMaxElapsedUs = 50'000;
constexpr int kMaxWrapsPerTick = 20'000;

// By slice, the fraction of a count that is carried to the next tick.
std::array<double, kPwmSlices> counts_due;
uint64_t s_last = 0;

bool IsRunning(unsigned slice)
{
    return pwm_hw().slice[slice].csr & PwmSlice::kEnable;
}
bool RaisesWraps(unsigned slice)
{
    return pwm_hw().irq[1].inte >> slice & 1;
}
bool CountsPinB(unsigned slice)
{
    return pwm_hw().slice[slice].csr & PwmSlice::kClockModeMask;
}

double PinBHz(unsigned slice)
{
    for (unsigned gpio = 1; gpio < kMaxGpios; gpio += 2) {
        if (pwm_gpio_to_slice_num(gpio) == slice && gpio_get_function(gpio) == GpioFunction::Pwm)
            return GeneratorHz(gpio);
    }
    return 0;
}

// Returns how often the counter wrapped.
uint64_t AdvanceCounter(unsigned slice, uint64_t elapsed_us)
{
    const double input_hz = CountsPinB(slice) ? PinBHz(slice) : clock_get_hz(clk_sys);
    const double due = counts_due[slice] + input_hz / PwmDivider(slice) * static_cast<double>(elapsed_us) / 1e6;
    counts_due[slice] = due - std::floor(due);

    PwmSlice& registers = pwm_hw().slice[slice];
    const uint64_t count = pwm_get_counter(slice) + static_cast<uint64_t>(due);
    const uint32_t period = (registers.top & 0xFFFF) + 1;
    registers.ctr = static_cast<uint32_t>(count % period);
    return count / period;
}

void RaiseWraps(unsigned slice, uint64_t wraps)
{
    const IrqHandler handler = irq_get_exclusive_handler(PWM_IRQ_WRAP_1);
    // The handler may stop the slice.
    for (wraps = std::min<uint64_t>(wraps, kMaxWrapsPerTick);
         handler && wraps > 0 && IsRunning(slice) && RaisesWraps(slice); --wraps) {
        hw_set_bits(pwm_hw().intr, 1u << slice);
        handler();
    }
}

void RunCounters(uint64_t now)
{
    if (!kEdition.is_rp2350)
        return;
    const uint64_t elapsed_us = s_last != 0 && now - s_last <= kMaxElapsedUs ? now - s_last : kTickPeriodUs;
    s_last = now;
    for (unsigned slice = 0; slice < kPwmSlices; ++slice) {
        if (IsRunning(slice) && (RaisesWraps(slice) || CountsPinB(slice)))
            RaiseWraps(slice, AdvanceCounter(slice, elapsed_us));
        else
            counts_due[slice] = 0;
    }
}

const TickStep kStep{TickStage::PwmWraps, RunCounters};

} // namespace
} // namespace fw
