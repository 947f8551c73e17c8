/*
 * Compares each new pen or mouse sample with the one stored in g_PointerState, so the old value
 * must be read before it is overwritten. Levels such as touched are replaced on every call, while
 * edges such as pen_went_down are only ever set here.
 */
#include "host/devices/models/display/pointer.h"

#include "host/devices/models/display/display.h"
#include "platform/clock.h"

namespace host {
namespace {

// A press, a release and a press, each soon after the one before.
bool CompletesDoubleClick(bool pressed)
{
    constexpr int64_t kStepLimitMs = 500;
    static int steps = 0;
    static int64_t last_step_ms = 0;

    const int64_t now = platform::ElapsedMilliseconds();
    const bool follows = steps > 0 && now - last_step_ms <= kStepLimitMs;
    last_step_ms = now;
    // Press, release and press, each within 500 ms of the last, take steps through 1, 2 and 0;
    // that return to 0 is the double click. After a longer gap a press restarts at 1 and a release
    // at 0.
    steps = follows ? (steps + 1) % 3 : pressed;
    return follows && steps == 0;
}

} // namespace

void UpdateTouch(std::optional<DisplayPoint> point)
{
    PointerState& pointer = g_PointerState;
    if (point && g_TouchTestMode) {
        PictureOf(Surface::Display).Fill({point->x - 1, point->y - 1, 3, 3}, kWhitePixel);
        g_DisplayState.RefreshNeeded = true;
    }
    if (point && !pointer.touched)
        pointer.pen_went_down = true;
    if (!point && pointer.touched) {
        pointer.pen_went_up = true;
        // touch still holds the last place of contact; further down it becomes (-1, -1).
        pointer.last = pointer.touch;
    }
    pointer.touched = point.has_value();
    pointer.touch = point.value_or(DisplayPoint{});
}

void UpdateMouse(std::optional<DisplayPoint> point, int buttons)
{
    PointerState& pointer = g_PointerState;
    const int changed = pointer.mouse_buttons ^ buttons;
    pointer.mouse = point.value_or(pointer.mouse);
    pointer.mouse_buttons = buttons;
    pointer.clicked_buttons |= buttons;
    pointer.buttons_changed |= changed != 0;
    if (!(changed & kLeftMouseButton))
        return;
    const bool pressed = buttons & kLeftMouseButton;
    pointer.double_clicked |= CompletesDoubleClick(pressed);
    if (!pressed)
        pointer.last = pointer.mouse;
}

} // namespace host
