// A pin's use, as the user and the host are told it.
#include <cstdio>

#include "firmware/devices/pins/pin_modes.h"
#include "firmware/devices/startup/reserved_io.h"
#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/reboot.h"

namespace fw {
namespace {

bool ChipHasGpio(int gp)
{
    // Checked before PINMAP is indexed, so the host may ask for any number; GP30 and up exist only
    // on the RP2350B.
    return gp >= 0 && gp < (IsRp2350B() ? 48 : 30);
}

} // namespace

void PinStatusText(int pin, char (&text)[kPinStatusSize])
{
    const int entry = PinEntry(pin);
    // The boot flag is tested first, because an entry that carries it is not looked up as a mode.
    const bool at_boot = entry & kReservedAtBoot;
    const char* use = at_boot ? pinsearch(pin) : TraitsOf(static_cast<PinMode>(entry)).name;
    std::snprintf(text, sizeof text, "%s%s%s%s", at_boot ? "Boot Reserved : " : "", IsInvalidPin(pin) ? "Invalid" : use,
                  entry & kReservedForFunction ? ": Reserved for function" : "",
                  entry & kReservedForDs18b20 ? ": In use for DS18B20" : "");
}

} // namespace fw

using namespace fw;

int qln_pin_mode(int gp)
{
    return ChipHasGpio(gp) ? PinEntry(PINMAP[gp]) : -1;
}

int qln_pin_status(int gp, char* buf, int size)
{
    // The buffer is emptied before the GPIO is checked, so a refused one leaves an empty text and
    // not an old one.
    if (!buf || size <= 0)
        return -1;
    *buf = 0;
    if (!ChipHasGpio(gp))
        return -1;
    char text[kPinStatusSize];
    PinStatusText(PINMAP[gp], text);
    std::snprintf(buf, size, "%s", text);
    return PINMAP[gp];
}
