// Taps, long presses, swipes, pinches and turns, recognised from the touch events in pixels, for TOUCH( to report.
#pragma once

#include <cstdint>

namespace fw {

enum SwipeDirection : int32_t { kNoSwipe = 0, kSwipeLeft = 1, kSwipeRight = 2, kSwipeUp = 3, kSwipeDown = 4 };

// The results, each held until TOUCH( reads it.
extern int32_t touch_swipe_dir, touch_tap, touch_doubletap, touch_longpress, touch_pinch_dir, touch_rotate_dir,
    touch_twotap;
// Where the last tap was.
extern int16_t touch_last_tap_x, touch_last_tap_y;

void touch_gesture_on_down(int x, int y);
void touch_gesture_on_up(int x, int y);
void touch_gesture_tick(int x, int y, bool one_finger_down);
void touch_gesture_pinch_start(int x1, int y1, int x2, int y2);
void touch_gesture_pinch_end(int x1, int y1, int x2, int y2);

} // namespace fw
