// The PC's mouse over the Display window, passed to a program on the core as its touch panel, its PS/2 mouse or, on
// the USB editions, its USB mouse.
#include "host/bridge/core/core_table.h"
#include "host/devices/models/board.h"
#include "host/devices/models/core_link.h"
#include "host/devices/models/display/display.h"
#include "host/devices/models/display/pointer.h"
#include "host/devices/models/pc_input.h"

#include <algorithm>
#include <optional>

namespace host {
namespace {

constexpr int kPs2MouseReporting = 2;
constexpr int kPs2MouseChannel = 1;
constexpr int kLargestPs2Step = 255;
constexpr int kMostPs2WheelDown = -8, kMostPs2WheelUp = 7;
constexpr int kButtonBits = 7;
constexpr int kUsbMouseKind = 1;

struct TouchSent {
    DisplayPoint point;
    bool down = false;

    bool operator==(const TouchSent&) const = default;
};

// The reference point of the PS/2 mouse: the core gets the moves away from it, at most 255 pixels a report.
struct Ps2Reference {
    DisplayPoint point;
    int wheel = 0;
    int buttons = 0;
};

std::optional<TouchSent> g_touch_sent;
std::optional<Ps2Reference> g_ps2_reference;

void PushCoreTouch()
{
    if (!g_CoreApi.qln_touch)
        return;
    // With no touch the point is the default one, so a mouse moving unpressed compares equal and
    // sends nothing.
    const TouchSent now{g_PointerState.touched ? g_PointerState.touch : DisplayPoint{}, g_PointerState.touched};
    if (g_touch_sent == now)
        return;
    g_touch_sent = now;
    g_CoreApi.qln_touch(now.point.x, now.point.y, now.down ? 1 : 0);
}

void PushCorePs2Mouse()
{
    if (g_Board.usb || !g_CoreApi.qln_ps2_active || !g_CoreApi.qln_ps2_mouse)
        return;
    // While the mouse is not reporting there is no reference, so moves made meanwhile don't arrive
    // as one jump when reporting starts.
    if (g_CoreApi.qln_ps2_active(kPs2MouseChannel) != kPs2MouseReporting) {
        g_ps2_reference.reset();
        return;
    }
    const DisplayPoint mouse = g_PointerState.mouse;
    // The reference stays as it is, so the way to the next valid position is still sent.
    if (mouse.x < 0 || mouse.y < 0)
        return;
    const int wheel = g_WheelNotches.for_core;
    const int buttons = g_PointerState.mouse_buttons & kButtonBits;
    // The first look only records the position, since a move needs two points.
    if (!g_ps2_reference) {
        g_ps2_reference = Ps2Reference{mouse, wheel, buttons};
        return;
    }
    Ps2Reference& reference = *g_ps2_reference;
    // A long way is spread over several polls: 600 pixels to the right go out as 255, 255 and 90.
    const int dx = std::clamp(mouse.x - reference.point.x, -kLargestPs2Step, kLargestPs2Step);
    const int dy = std::clamp(mouse.y - reference.point.y, -kLargestPs2Step, kLargestPs2Step);
    const int dw = std::clamp(wheel - reference.wheel, kMostPs2WheelDown, kMostPs2WheelUp);
    if (dx == 0 && dy == 0 && dw == 0 && buttons == reference.buttons)
        return;
    g_CoreApi.qln_ps2_mouse(dx, dy, buttons, -dw);
    // Moves by what was sent, not to the mouse itself, or the part cut off by the clamps would be
    // lost.
    reference = {{reference.point.x + dx, reference.point.y + dy}, reference.wheel + dw, buttons};
}

void PushCoreUsbInput()
{
    if (!g_Board.usb || !g_CoreApi.qln_usb_mouse)
        return;
    DisplayPoint mouse = g_PointerState.mouse;
    // Positions here are absolute: on a display 320 wide, x = 320 becomes 319. Negative values
    // pass unchanged.
    if (g_DisplayState.Width > 0 && g_DisplayState.Height > 0) {
        mouse.x = std::min(mouse.x, g_DisplayState.Width - 1);
        mouse.y = std::min(mouse.y, g_DisplayState.Height - 1);
    }
    // The wheel goes as its running count, not as a difference as for PS/2.
    g_CoreApi.qln_usb_mouse(kUsbMouseKind, mouse.x, mouse.y, g_PointerState.mouse_buttons & kButtonBits,
                            g_WheelNotches.for_core);
}

// Otherwise a new run would not be told of a touch state equal to the last one sent.
void ForgetWhatWasSent()
{
    g_touch_sent.reset();
    g_ps2_reference.reset();
}

const CoreStep kNewRun{CoreMoment::RunStart, ForgetWhatWasSent};
const CoreStep kTouch{CorePoll::Touch, PushCoreTouch};
const CoreStep kUsb{CorePoll::UsbInput, PushCoreUsbInput};
const CoreStep kPs2{CorePoll::Ps2Mouse, PushCorePs2Mouse};

} // namespace
} // namespace host
