// The USB input family of the core API. Only the USB-host editions have devices behind it; the others accept the
// calls so that every core binds them alike.
#include "firmware/editions/edition.h"
#include "firmware/sim/core_api.h"
#include "firmware/usb/usb.h"

int qln_usb_key(int ch)
{
    if constexpr (fw::kEdition.has_usb_host)
        return fw::SimulatedUsbKey(ch);
    return 0;
}

void qln_usb_mouse(int kind, int x, int y, int buttons, int wheel)
{
    if constexpr (fw::kEdition.has_usb_host)
        fw::SimulatedUsbMouse(kind, x, y, buttons, wheel);
}

void qln_usb_pad(int ch, int kind, int lx, int ly, int rx, int ry, int l2, int r2, int buttons)
{
    if constexpr (fw::kEdition.has_usb_host)
        fw::SimulatedUsbPad(ch, kind, lx, ly, rx, ry, l2, r2, buttons);
}
