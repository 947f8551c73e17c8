// The PC's mouse over the Display window, as a touch panel and as a mouse. Positions are display pixels.
#pragma once

#include <optional>

namespace host {

struct DisplayPoint {
    int x = -1;
    int y = -1;

    bool operator==(const DisplayPoint&) const = default;
};

inline constexpr int kLeftMouseButton = 1;
inline constexpr int kRightMouseButton = 2;
inline constexpr int kMiddleMouseButton = 4;

struct PointerState {
    bool touched = false;
    DisplayPoint touch; // (-1, -1) while nothing touches
    DisplayPoint last;  // where the last touch or click ended

    int mouse_buttons = 0;
    DisplayPoint mouse; // where it last was over the picture

    // Each of these is set when it happens, and cleared by the statement or interrupt that takes note of it.
    bool pen_went_down = false;
    bool pen_went_up = false;
    bool buttons_changed = false;
    bool double_clicked = false;
    int clicked_buttons = 0;
};

inline PointerState g_PointerState;

// GUI TEST TOUCH: every touch leaves a dot.
inline bool g_TouchTestMode = false;

// Where the pen is now, or nothing when it is lifted.
void UpdateTouch(std::optional<DisplayPoint> point);

// The mouse's buttons, and its place while that is on the picture.
void UpdateMouse(std::optional<DisplayPoint> point, int buttons);

} // namespace host
