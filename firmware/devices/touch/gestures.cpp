/*
 * Recognises gestures by comparing where and when the fingers came down with where and when they
 * left. With one finger, touch_gesture_on_down records the start, touch_gesture_tick watches for a
 * long press while it is held, and touch_gesture_on_up sorts out the rest; two fingers need only a
 * start and an end call. Each path keeps its start in variables here, where a zero marks that
 * nothing is in progress, so an end without a start reports nothing. Results are left in the
 * public variables.
 */
#include "firmware/devices/touch/gestures.h"

#include "firmware/graphics/display.h"
#include "firmware/sim/sdk/time.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace fw {

int32_t touch_swipe_dir = 0, touch_tap = 0, touch_doubletap = 0, touch_longpress = 0, touch_pinch_dir = 0,
        touch_rotate_dir = 0, touch_twotap = 0;
int16_t touch_last_tap_x = 0, touch_last_tap_y = 0;

namespace {

constexpr uint64_t kLongPressUs = 500'000;
constexpr uint64_t kLongestSwipeUs = 600'000;
constexpr uint64_t kLongestTapUs = 250'000;
constexpr uint64_t kDoubleTapUs = 500'000;
constexpr uint64_t kLongestTwoFingerTapUs = 300'000;
constexpr int kStillPixels = 15;
constexpr int kDoubleTapPixels = 30;
constexpr int kLeastPinchChange = 899;
// In radians, about 15 degrees.
constexpr float kLeastTurn = 0.26F;

int16_t touch_swipe_start_x = 0, touch_swipe_start_y = 0;
uint64_t touch_swipe_start_us = 0;
// Set once the held finger has been reported, so that later ticks do not repeat it and the lift is
// not judged again.
bool touch_longpress_fired = false;

uint64_t touch_last_tap_us = 0;

int16_t pinch_start_x1 = 0, pinch_start_y1 = 0, pinch_start_x2 = 0, pinch_start_y2 = 0;
uint64_t pinch_start_us = 0;
int64_t touch_pinch_initial_dsq = 0;

// A sixth of the smaller screen side, but at least 30 pixels: 320 by 240 gives 40, which also
// serves when the size is unknown.
int SwipeThreshold()
{
    const int smaller = std::min<int>(HRes, VRes);
    if (smaller <= 0)
        return 40;
    return smaller < 180 ? 30 : smaller / 6;
}

bool IsStill(int dx, int dy, int limit)
{
    return std::abs(dx) <= limit && std::abs(dy) <= limit;
}

int64_t SquaredDistance(int x1, int y1, int x2, int y2)
{
    const int64_t dx = x2 - x1, dy = y2 - y1;
    return dx * dx + dy * dy;
}

} // namespace

void touch_gesture_on_down(int x, int y)
{
    touch_swipe_start_x = static_cast<int16_t>(x);
    touch_swipe_start_y = static_cast<int16_t>(y);
    touch_swipe_start_us = time_us_64();
    touch_longpress_fired = false;
    touch_swipe_dir = kNoSwipe;
}

void touch_gesture_tick(int x, int y, bool one_finger_down)
{
    if (!one_finger_down || !touch_swipe_start_us || touch_longpress_fired)
        return;
    if (time_us_64() - touch_swipe_start_us >= kLongPressUs &&
        IsStill(x - touch_swipe_start_x, y - touch_swipe_start_y, kStillPixels)) {
        touch_longpress = 1;
        touch_longpress_fired = true;
    }
}

void touch_gesture_on_up(int x, int y)
{
    if (!touch_swipe_start_us || touch_longpress_fired) {
        touch_swipe_start_us = 0;
        return;
    }
    const uint64_t lasted = time_us_64() - touch_swipe_start_us;
    touch_swipe_start_us = 0;
    const int dx = x - touch_swipe_start_x, dy = y - touch_swipe_start_y;
    // A swipe that took too long falls through and reports nothing, since its travel also exceeds
    // the limit for a still finger. Equal travel both ways counts as vertical.
    if (std::max(std::abs(dx), std::abs(dy)) >= SwipeThreshold() && lasted <= kLongestSwipeUs) {
        if (std::abs(dx) > std::abs(dy))
            touch_swipe_dir = dx > 0 ? kSwipeRight : kSwipeLeft;
        else
            touch_swipe_dir = dy > 0 ? kSwipeDown : kSwipeUp;
        return;
    }
    if (!IsStill(dx, dy, kStillPixels))
        return;
    // Catches a long press that no tick reported before the lift. Between 250 and 500 ms a still
    // touch is neither a tap nor a long press.
    if (lasted >= kLongPressUs) {
        touch_longpress = 1;
        return;
    }
    if (lasted > kLongestTapUs)
        return;
    const uint64_t now = time_us_64();
    // The first tap has already been reported as a tap; the second gives only a double tap.
    // Clearing the time makes a third tap start a new pair.
    if (touch_last_tap_us && now - touch_last_tap_us <= kDoubleTapUs &&
        IsStill(touch_swipe_start_x - touch_last_tap_x, touch_swipe_start_y - touch_last_tap_y, kDoubleTapPixels)) {
        touch_doubletap = 1;
        touch_last_tap_us = 0;
        return;
    }
    touch_tap = 1;
    touch_last_tap_us = now;
    touch_last_tap_x = touch_swipe_start_x;
    touch_last_tap_y = touch_swipe_start_y;
}

void touch_gesture_pinch_start(int x1, int y1, int x2, int y2)
{
    pinch_start_x1 = static_cast<int16_t>(x1);
    pinch_start_y1 = static_cast<int16_t>(y1);
    pinch_start_x2 = static_cast<int16_t>(x2);
    pinch_start_y2 = static_cast<int16_t>(y2);
    pinch_start_us = time_us_64();
    touch_pinch_initial_dsq = SquaredDistance(x1, y1, x2, y2);
    touch_pinch_dir = touch_rotate_dir = touch_twotap = 0;
}

void touch_gesture_pinch_end(int x1, int y1, int x2, int y2)
{
    if (!touch_pinch_initial_dsq)
        return;
    const int64_t initial = std::exchange(touch_pinch_initial_dsq, 0);
    const int64_t now = SquaredDistance(x1, y1, x2, y2);
    // Any larger change of the squared distance ends the matter here, even if it is too small in
    // proportion to be a pinch, so no turn or two-finger tap follows.
    if (std::abs(now - initial) > kLeastPinchChange) {
        // 1.69 is 1.3 squared, which saves the square root: fingers 100 pixels apart must end at
        // least 131 apart to count as spread, or at most 76 as pinched.
        if (now * 100 > initial * 169)
            touch_pinch_dir = 1;
        else if (now * 169 < initial * 100)
            touch_pinch_dir = 2;
        return;
    }
    const float sx = pinch_start_x2 - pinch_start_x1, sy = pinch_start_y2 - pinch_start_y1;
    const auto ex = static_cast<float>(x2 - x1), ey = static_cast<float>(y2 - y1);
    // The cross and dot products give the signed turn between the two finger lines. With y growing
    // downwards, positive is clockwise.
    const float angle = std::atan2(sx * ey - sy * ex, sx * ex + sy * ey);
    if (angle > kLeastTurn) {
        touch_rotate_dir = 1;
    } else if (angle < -kLeastTurn) {
        touch_rotate_dir = 2;
    } else if (time_us_64() - pinch_start_us <= kLongestTwoFingerTapUs &&
               IsStill(x1 - pinch_start_x1, y1 - pinch_start_y1, kStillPixels) &&
               IsStill(x2 - pinch_start_x2, y2 - pinch_start_y2, kStillPixels)) {
        touch_twotap = 1;
    }
}

} // namespace fw
