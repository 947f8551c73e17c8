#include "host/devices/models/display/pointer.h"

#include "host/devices/models/display/display.h"

namespace host {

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
        pointer.last = pointer.touch;
    }
    pointer.touched = point.has_value();
    pointer.touch = point.value_or(DisplayPoint{});
}

} // namespace host
