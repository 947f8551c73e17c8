// Scrolling on the colour panels. A controller that scrolls by itself only changes the row at which it starts to show
// its memory, so the drivers must map every row that they draw.
#pragma once

#include "firmware/graphics/display.h"

namespace fw {

// The scroll entry of panels that read back but cannot scroll: copies row by row.
void ScrollLCDSPI(int lines);

// Moves `ScrollStart` within a panel of `height` rows, and tells the controller.
void MoveScrollStart(int rows, int height);

// Calls `visit(window, first_row)` for the one or two windows of panel memory that hold `area`, when the top of the
// picture is at panel row `top`. `first_row` is the row of the picture at which the window begins.
template <typename Visit>
void ForEachPanelWindow(const Rect& area, int top, int height, Visit visit)
{
    const Rect moved = area.MovedBy(0, (area.top + top) % std::max(height, 1) - area.top);
    visit(Rect{moved.left, moved.top, moved.right, std::min(moved.bottom, height - 1)}, area.top);
    if (moved.bottom >= height)
        visit(Rect{moved.left, 0, moved.right, moved.bottom - height}, area.top + height - moved.top);
}

} // namespace fw
