/*
 * Answers the firmware's SPI exchanges as a resistive touch controller, from a position that the
 * host sets. A command byte picks the axis, and the next two bytes return the reading. The host's
 * call also drives the interrupt pin.
 */
#include "firmware/sim/display/touch_controller.h"

#include "firmware/editions/edition.h"
#include "firmware/sim/chip/pin_levels.h"
#include "firmware/sim/chip/sio.h"
#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/firmware_state.h"

#include <algorithm>
#include <atomic>

namespace fw {
namespace {

constexpr uint8_t kControlBit = 0x80;
constexpr uint8_t kChannelBits = 0x70;
constexpr uint8_t kVerticalChannel = 0x10; // command 0x90; 0xD0 reads across
constexpr int kLargestReading = 4095;

// Written by the host.
constinit std::atomic<int> s_tx = 0, s_ty = 0;
constinit std::atomic<bool> s_tdown = false;

uint8_t s_tcmd;
// The answer byte due next; 2 when both have gone out.
int s_tidx;

bool IsResistive(const TouchWiring& wiring)
{
    return kEdition.has_panels && wiring.resistive;
}

// Eight counts a pixel, from 100.
int Reading()
{
    const int pixel = (s_tcmd & kChannelBits) == kVerticalChannel ? s_ty : s_tx;
    // Pixel 100 reads as 900. The inner limit keeps the multiplication from overflowing; without a
    // touch the reading is 0.
    return s_tdown ? std::min(std::min(pixel, kLargestReading) * 8 + 100, kLargestReading) : 0;
}

// The twelve bits of a reading follow one idle clock.
uint8_t Exchange(uint8_t sent)
{
    if (sent & kControlBit) {
        s_tcmd = sent;
        s_tidx = 0;
        return 0;
    }
    if (s_tidx == 2)
        return 0;
    // 900 goes out as 28 and 32: 0x1C20, which is 900 shifted left by 3.
    return static_cast<uint8_t>(s_tidx++ == 0 ? Reading() >> 5 : Reading() << 3);
}

} // namespace

bool qln_touch_xfer(const uint8_t* sent, uint8_t* received, size_t count)
{
    const TouchWiring wiring = ResistiveTouchWiring();
    if (!IsResistive(wiring) || wiring.cs_gpio < 0 || (GpioOutputs() & GpioBit(wiring.cs_gpio)))
        return false;
    std::transform(sent, sent + count, received, Exchange);
    return true;
}

} // namespace fw

void qln_touch(int x, int y, int down)
{
    using namespace fw;
    // Stored before the pin falls, so firmware that reacts to it finds the new position.
    s_tx = std::max(x, 0);
    s_ty = std::max(y, 0);
    s_tdown = down != 0;
    const TouchWiring wiring = ResistiveTouchWiring();
    if (!IsResistive(wiring) || wiring.irq_gpio < 0)
        return;
    if (down)
        DriveFromOutside(wiring.irq_gpio, false);
    else
        ReleaseOutsideDrive(wiring.irq_gpio);
}
