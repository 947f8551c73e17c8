/*
 * Writes the PWM slice registers for the firmware and, in qln_pwm_get, works out a pin's signal
 * from them. No counter runs here: period and high time follow from the divider, top, level,
 * polarity and system clock at the moment of the call. The enable state is held both in the
 * slice's control register and in the shared enable register, and pwm_set_enabled keeps the two in
 * step.
 */
#include "firmware/sim/sdk/pwm.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "common/board/pin_map.h"
#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/boot_loop.h"
#include "firmware/sim/sdk/clocks.h"
#include "firmware/sim/sdk/gpio.h"

namespace fw {
namespace {

// The divider is a fixed-point number in sixteenths.
constexpr int kDividerSteps = 16;
constexpr uint32_t kDividerMask = 0xFFF;

void SetControlBit(unsigned slice, uint32_t bit, bool on)
{
    hw_write_masked(pwm_hw().slice[slice].csr, on ? bit : 0, bit);
}
int LevelShift(PwmChannel channel)
{
    return channel == PwmChannel::B ? 16 : 0;
}
int WholeNanoseconds(double ns)
{
    // Limited before the cast, because converting a double beyond the range of int is undefined.
    return static_cast<int>(std::min<double>(std::round(ns), INT_MAX));
}

} // namespace

unsigned pwm_gpio_to_slice_num(unsigned gpio)
{
    return common::PwmSliceOfGpio(gpio) % kPwmSlices;
}

void pwm_set_enabled(unsigned slice, bool on)
{
    SetControlBit(slice, PwmSlice::kEnable, on);
    hw_write_masked(pwm_hw().en, on << slice, 1u << slice);
}

void pwm_set_mask_enabled(uint32_t mask)
{
    // Covers every slice, so a clear bit in the mask stops a running one.
    for (unsigned slice = 0; slice < kPwmSlices; ++slice)
        pwm_set_enabled(slice, mask >> slice & 1);
}

uint32_t pwm_get_mask_enabled()
{
    uint32_t mask = 0;
    // The shift puts the flag at the slice's own position because kEnable is bit 0.
    for (unsigned slice = 0; slice < kPwmSlices; ++slice)
        mask |= (pwm_hw().slice[slice].csr & PwmSlice::kEnable) << slice;
    return mask;
}

void pwm_set_clkdiv(unsigned slice, float divider)
{
    // Rounds down to a sixteenth: 2.5 is stored as 40. A divider of 256 becomes 4096, which the
    // mask turns into 0, and PwmDivider reads that as 256 again.
    pwm_hw().slice[slice].div = static_cast<uint32_t>(divider * kDividerSteps) & kDividerMask;
}

double PwmDivider(unsigned slice)
{
    const uint32_t steps = pwm_hw().slice[slice].div & kDividerMask;
    // Fewer than 16 steps means a whole part of 0, which the hardware takes as 256.
    return steps < kDividerSteps ? 256 : static_cast<double>(steps) / kDividerSteps;
}

void pwm_set_chan_level(unsigned slice, PwmChannel channel, uint16_t level)
{
    // Both channels share the register, so the mask protects the level of the other one.
    hw_write_masked(pwm_hw().slice[slice].cc, uint32_t{level} << LevelShift(channel), 0xFFFFu << LevelShift(channel));
}

void pwm_set_output_polarity(unsigned slice, bool invert_a, bool invert_b)
{
    SetControlBit(slice, PwmSlice::kInvertA, invert_a);
    SetControlBit(slice, PwmSlice::kInvertB, invert_b);
}

void pwm_set_phase_correct(unsigned slice, bool on)
{
    SetControlBit(slice, PwmSlice::kPhaseCorrect, on);
}

void pwm_set_irq_enabled(int line, unsigned slice, bool on)
{
    hw_write_masked(pwm_hw().irq[line].inte, on << slice, 1u << slice);
}

} // namespace fw

using namespace fw;

int qln_pwm_get(int gp, int* period_ns, int* high_ns)
{
    // The range is checked before the pin's function is looked up. When the result is 0, period_ns
    // and high_ns are left unwritten.
    if (!FirmwareIsRunning() || gp < 0 || gp >= kMaxGpios || gpio_get_function(gp) != GpioFunction::Pwm)
        return 0;
    const unsigned number = pwm_gpio_to_slice_num(gp);
    const PwmSlice& slice = pwm_hw().slice[number];
    const uint32_t control = slice.csr;
    if (!(control & PwmSlice::kEnable))
        return 0;

    const PwmChannel channel = pwm_gpio_to_channel(gp);
    // The counter runs from 0 to top inclusive, so a top of 999 makes 1000 counts. A level above
    // that, such as 1500, is cut to 1000 and means high all the time.
    const uint32_t period = (slice.top & 0xFFFF) + 1;
    uint32_t high = std::min(slice.cc >> LevelShift(channel) & 0xFFFF, period);
    if (control & (channel == PwmChannel::B ? PwmSlice::kInvertB : PwmSlice::kInvertA))
        high = period - high;

    // The length of one count. Phase-correct mode counts up and back down, which doubles both
    // times: at 125 MHz with divider 1, 1000 counts take 8000 ns, or 16000 ns in that mode.
    const double count_ns =
        PwmDivider(number) * (control & PwmSlice::kPhaseCorrect ? 2 : 1) * 1e9 / clock_get_hz(clk_sys);
    // Either pointer may be null when the caller does not want that value.
    if (period_ns)
        *period_ns = WholeNanoseconds(period * count_ns);
    if (high_ns)
        *high_ns = WholeNanoseconds(high * count_ns);
    return 1;
}
