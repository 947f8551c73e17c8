#include "firmware/sim/chip/pin_levels.h"

#include <algorithm>
#include <array>

#include "firmware/sim/chip/registers.h"
#include "firmware/sim/chip/sio.h"
#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/memory_map.h"
#include "firmware/sim/runtime/tick.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/pio.h"

namespace fw {

std::atomic<uint64_t> qln_sens_low = 0;
std::atomic<uint64_t> qln_sens_high = 0;

namespace {

constexpr uint64_t kAllGpios = GpioBit(kMaxGpios) - 1;

std::atomic<uint64_t> s_ext_mask = 0;
std::atomic<uint64_t> s_ext_val = 0;

// Each wire is the mask of its two ends; 0 is a free slot.
constinit std::array<std::atomic<uint64_t>, 16> wires{};

bool IsGpio(int gp)
{
    return gp >= 0 && gp < kMaxGpios;
}

// `levels`, with the bits of `mask` taken from `values`.
uint64_t Overlay(uint64_t levels, uint64_t mask, uint64_t values)
{
    return (levels & ~mask) | (values & mask);
}

uint64_t PulledUp()
{
    uint64_t mask = 0;
    for (unsigned gpio = 0; gpio < kMaxGpios; ++gpio)
        mask |= uint64_t{(gpio_pad(gpio) & kPadPullUp) != 0} << gpio;
    return mask;
}

uint64_t ComputeInputs()
{
    const PioPins pio = qln_pio_pins();
    const uint64_t out = Overlay(GpioOutputs(), pio.mask, pio.values);
    const uint64_t driven = Overlay(GpioDirections(), pio.mask, pio.directions);

    // The mask is read first: a drive's level is stored before its bit.
    const uint64_t outside = s_ext_mask;
    uint64_t levels = Overlay(PulledUp(), outside, s_ext_val);

    for (const uint64_t ends : wires) {
        const uint64_t source = ends & driven;
        if (source != 0 && source != ends)
            levels = Overlay(levels, ends, out & source ? ends : 0);
    }

    levels = (levels | qln_sens_high) & ~qln_sens_low;
    return Overlay(levels, driven, out) & kAllGpios;
}

} // namespace

void DriveFromOutside(unsigned gpio, bool level)
{
    if (level)
        s_ext_val |= GpioBit(gpio);
    else
        s_ext_val &= ~GpioBit(gpio);
    s_ext_mask |= GpioBit(gpio);
}

void ReleaseOutsideDrive(unsigned gpio)
{
    s_ext_mask &= ~GpioBit(gpio);
}

void qln_gpio_update_in()
{
    // A tick in between would have its fresher levels overwritten, and edges latched that never happened.
    host_irq_disable();
    const uint64_t levels = ComputeInputs();
    ForEachGpio(levels ^ GpioInputs(),
                [levels](unsigned gpio) { LatchGpioEdge(gpio, EdgeTo(levels & GpioBit(gpio))); });
    sio_gpio_in() = static_cast<uint32_t>(levels);
    sio_gpio_hi_in() = static_cast<uint32_t>(levels >> 32);
    host_irq_enable();
}

} // namespace fw

using namespace fw;

int qln_pin_level(int gp)
{
    // The answer is not stored: the input registers belong to the firmware's thread.
    return IsGpio(gp) && ChipMemoryIsMapped() && (ComputeInputs() & GpioBit(gp));
}

void qln_pin_drive(int gp, int level)
{
    if (!IsGpio(gp))
        return;
    if (level < 0)
        ReleaseOutsideDrive(gp);
    else
        DriveFromOutside(gp, level != 0);
}

void qln_pin_link(int gp_a, int gp_b, int on)
{
    if (!IsGpio(gp_a) || !IsGpio(gp_b))
        return;
    const uint64_t ends = GpioBit(gp_a) | GpioBit(gp_b);
    auto slot = std::find(wires.begin(), wires.end(), ends);
    if (slot == wires.end() && on)
        slot = std::find(wires.begin(), wires.end(), uint64_t{0});
    if (slot != wires.end())
        *slot = on ? ends : 0;
}

void qln_pin_freq(int gp, int millihertz)
{
    if (IsGpio(gp))
        SetGeneratorHz(gp, std::max(millihertz, 0) / 1000.0);
}

void qln_pin_release_all()
{
    s_ext_mask = 0;
    std::fill(wires.begin(), wires.end(), 0);
    for (unsigned gpio = 0; gpio < kMaxGpios; ++gpio)
        SetGeneratorHz(gpio, 0);
}
