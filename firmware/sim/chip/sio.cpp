/*
 * Carries out the firmware's GPIO writes and reads together with the reactions of the simulated
 * devices. A write records outputs and directions, changes the register and passes the old and new
 * states to the pin watchers before it returns. A read first steps the devices, then takes the
 * levels of one bank.
 */
#include "firmware/sim/chip/sio.h"

#include "firmware/sim/chip/pin_levels.h"
#include "firmware/sim/chip/registers.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/tick.h"

namespace fw {
namespace {

// Distance from a low-bank operation to its high-bank twin; both halves of SioOp must keep the
// same order.
constexpr int kOpsPerBank = static_cast<int>(SioOp::HiOutSet);

uint64_t Join(uint32_t low, uint32_t high)
{
    return uint64_t{high & 0xFFFF} << 32 | low;
}

void Apply(SioOp op, uint32_t mask)
{
    const bool high = op >= SioOp::HiOutSet;
    Register& out = high ? sio_gpio_hi_out() : sio_gpio_out();
    Register& oe = high ? sio_gpio_hi_oe() : sio_gpio_oe();
    // HiOeSet is 9, less 6 gives 3, OeSet: one switch serves both banks.
    switch (high ? static_cast<SioOp>(static_cast<int>(op) - kOpsPerBank) : op) {
    case SioOp::OutSet: return hw_set_bits(out, mask);
    case SioOp::OutClear: return hw_clear_bits(out, mask);
    case SioOp::OutToggle: return hw_write_masked(out, ~out, mask);
    case SioOp::OeSet: return hw_set_bits(oe, mask);
    case SioOp::OeClear: return hw_clear_bits(oe, mask);
    case SioOp::OeToggle: return hw_write_masked(oe, ~oe, mask);
    default: return;
    }
}

uint32_t ReadInputs(GpioBank bank)
{
    // The steps may move pins, so they precede the refresh of the input register. The overlays
    // come last and get the local copy, not the register.
    PinReadStep::RunAll(bank);
    qln_gpio_update_in();
    uint32_t levels = bank == GpioBank::Low ? sio_gpio_in() : sio_gpio_hi_in();
    PinReadOverlay::RunAll(bank, levels);
    return levels;
}

} // namespace

void qln_sio_write(SioOp op, uint32_t mask)
{
    // Interrupt work writes these registers too, and the watchers share what they decode with the tick's steps (an
    // LED string latched by both at once, an IR burst ended twice): the tick keeps out until they are done.
    host_irq_disable();
    PinChange change{.old_out = GpioOutputs(), .old_oe = GpioDirections()};
    Apply(op, mask);
    change.new_out = GpioOutputs();
    change.new_oe = GpioDirections();
    if (change.ChangedOutputs())
        PinWatcher::RunStages(PinWatchStage::Steppers, PinWatchStage::Sensors, change);
    else if (change.old_oe != change.new_oe)
        PinWatcher::Run(PinWatchStage::Sensors, change);
    host_irq_enable();

    // Reached even when the write changed nothing, and with interrupts enabled again.
    qln_gpio_update_in();
    PinWatcher::Run(PinWatchStage::Ps2, change);
}

void SioWriteAll(SioOp op, uint64_t mask)
{
    if (const auto low = static_cast<uint32_t>(mask))
        qln_sio_write(op, low);
    // OeSet on GPIO 33 becomes HiOeSet with mask 2. An empty half causes no write.
    if (const auto high = static_cast<uint32_t>(mask >> 32))
        qln_sio_write(static_cast<SioOp>(static_cast<int>(op) + kOpsPerBank), high);
}

uint32_t qln_sio_in()
{
    return ReadInputs(GpioBank::Low);
}
uint32_t qln_sio_hi_in()
{
    return ReadInputs(GpioBank::High);
}

uint64_t GpioOutputs()
{
    return Join(sio_gpio_out(), sio_gpio_hi_out());
}
uint64_t GpioDirections()
{
    return Join(sio_gpio_oe(), sio_gpio_hi_oe());
}
uint64_t GpioInputs()
{
    return Join(sio_gpio_in(), sio_gpio_hi_in());
}

} // namespace fw
