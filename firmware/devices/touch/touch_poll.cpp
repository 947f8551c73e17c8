// The background look at the panel: whether it is touched, every 5 ms, and the gestures that the touches make.
#include "firmware/devices/touch/gestures.h"
#include "firmware/devices/touch/touch_panel.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/options/option_record.h"

namespace fw {

volatile bool TouchPanelDown = false;

namespace {

constexpr uint64_t kPollUs = 5'000;
constexpr uint64_t kGestureTickUs = 15'000;

uint64_t s_last_poll_us = 0;
bool s_touched = false;      // as the last poll found it
bool s_was_touched = false;  // as the gestures last saw it
bool s_two_fingers = false;  // a pinch is under way
uint64_t s_last_tick_us = 0;
int s_x = 0, s_y = 0, s_x2 = 0, s_y2 = 0;

bool ReadTouched()
{
    if (!Option.TOUCH_IRQ)
        return false;
    if (Option.TOUCH_CAP == kTouchGT911)
        return GT911TouchDown() != 0;
    return !gpio_get(GpioOf(Option.TOUCH_IRQ));
}

// A reading of -1 keeps the last point.
void ReadPoint()
{
    const int x = GetTouch(0), y = GetTouch(1);
    if (x != -1)
        s_x = x;
    if (y != -1)
        s_y = y;
}

void EndPinch()
{
    if (s_two_fingers)
        touch_gesture_pinch_end(s_x, s_y, s_x2, s_y2);
    s_two_fingers = false;
}

void Tick(uint64_t now)
{
    s_last_tick_us = now;
    ReadPoint();
    if (Option.TOUCH_CAP != kTouchResistive) {
        const int x2 = GetTouch(kTouchSecondFinger | 0), y2 = GetTouch(kTouchSecondFinger | 1);
        if (x2 == -1 || y2 == -1) {
            EndPinch();
        } else {
            s_x2 = x2;
            s_y2 = y2;
            if (!s_two_fingers)
                touch_gesture_pinch_start(s_x, s_y, s_x2, s_y2);
            s_two_fingers = true;
        }
    }
    touch_gesture_tick(s_x, s_y, !s_two_fingers);
}

} // namespace

void PollTouchPanel()
{
    const uint64_t now = time_us_64();
    if (now - s_last_poll_us >= kPollUs) {
        s_last_poll_us = now;
        s_touched = TOUCH_GETIRQTRIS && ReadTouched();
        TouchPanelDown = s_touched;
    }
    if (s_touched && !s_was_touched) {
        ReadPoint();
        touch_gesture_on_down(s_x, s_y);
        s_two_fingers = false;
        s_last_tick_us = now;
    } else if (s_touched && now - s_last_tick_us >= kGestureTickUs) {
        Tick(now);
    } else if (!s_touched && s_was_touched) {
        EndPinch();
        touch_gesture_on_up(s_x, s_y);
    }
    s_was_touched = s_touched;
}

} // namespace fw
