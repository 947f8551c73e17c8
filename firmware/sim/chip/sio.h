// The GPIO registers whose accesses have side effects. For the firmware and its interrupt work.
#pragma once

#include <bit>
#include <cstdint>

namespace fw {

enum class SioOp {
    OutSet = 0,
    OutClear,
    OutToggle,
    OeSet,
    OeClear,
    OeToggle,
    // The same for GPIO 32-47, with GPIO 32 in bit 0 of the mask.
    HiOutSet,
    HiOutClear,
    HiOutToggle,
    HiOeSet,
    HiOeClear,
    HiOeToggle,
};

// Changes outputs or directions, and lets the simulated devices see it.
void qln_sio_write(SioOp op, uint32_t mask);
// One of the first six operations over all 48 GPIOs.
void SioWriteAll(SioOp op, uint64_t mask);

// The input levels of GPIO 0-31 and 32-47. Each read advances the devices that the firmware clocks by reading.
uint32_t qln_sio_in();
uint32_t qln_sio_hi_in();

// The registers as they stand, bit n for GPIO n, without side effects.
uint64_t GpioOutputs();
uint64_t GpioDirections();
uint64_t GpioInputs();

constexpr uint64_t GpioBit(unsigned gpio)
{
    return uint64_t{1} << (gpio & 63);
}

// Calls `action` with each GPIO of the mask, in rising order.
template <typename Action>
void ForEachGpio(uint64_t mask, Action action)
{
    for (; mask != 0; mask &= mask - 1)
        action(static_cast<unsigned>(std::countr_zero(mask)));
}

} // namespace fw
