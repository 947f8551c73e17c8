// TOUCH(key): where the panel is touched, and how many fingers are on it.
#include "firmware/devices/touch/touch_panel.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/devices/touch/gestures.h"
#include "firmware/graphics/gui/touch_processing.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/system/options/option_record.h"

#include <utility>

namespace fw {
namespace {

constexpr int kMostFingers = 10;

// A gesture's key, its result and the value that it asks about; 0 takes whatever the result holds.
struct Gesture {
    const char* key;
    int32_t* result;
    int value;
};
const Gesture kGestures[] = {
    {"SWL", &touch_swipe_dir, kSwipeLeft}, {"SWR", &touch_swipe_dir, kSwipeRight}, {"SWU", &touch_swipe_dir, kSwipeUp},
    {"SWD", &touch_swipe_dir, kSwipeDown}, {"SWIPE", &touch_swipe_dir, 0},          {"EXPAND", &touch_pinch_dir, 1},
    {"CONTRACT", &touch_pinch_dir, 2},     {"PINCH", &touch_pinch_dir, 0},          {"CW", &touch_rotate_dir, 1},
    {"CCW", &touch_rotate_dir, 2},         {"ROTATE", &touch_rotate_dir, 0},        {"TAP", &touch_tap, 0},
    {"DTAP", &touch_doubletap, 0},         {"HOLD", &touch_longpress, 0},           {"TTAP", &touch_twotap, 0},
};

// A result is read once: asked about its own value, it answers 1 and clears; another value stays for its own key.
int64_t Take(int32_t& result, int value)
{
    if (value == 0)
        return std::exchange(result, 0);
    if (result != value)
        return 0;
    result = 0;
    return 1;
}

// Touched, unless a read of the controller is under way and has the pins.
bool PanelIsTouched()
{
    if (!TOUCH_GETIRQTRIS || !Option.TOUCH_IRQ)
        return false;
    if (Option.TOUCH_CAP == kTouchGT911)
        return GT911TouchDown() != 0;
    return !gpio_get(GpioOf(Option.TOUCH_IRQ));
}

int Coordinate(int axis)
{
    return PanelIsTouched() ? GetTouch(axis) : -1;
}

// XN n and YN n: n 0 counts the fingers, else the coordinate of finger n.
int Finger(Text text, int axis)
{
    const int n = getint(text, 0, kMostFingers);
    return n == 0 ? GetTouchCount() : GetTouchN(n - 1, axis);
}

int64_t Answer(Text key)
{
    if (checkstring(key, "X2"))
        return Option.TOUCH_CAP != kTouchResistive ? GetTouch(kTouchSecondFinger | 0) : -1;
    if (checkstring(key, "Y2"))
        return Option.TOUCH_CAP != kTouchResistive ? GetTouch(kTouchSecondFinger | 1) : -1;
    if (Text n = checkstring(key, "XN"))
        return Finger(n, 0);
    if (Text n = checkstring(key, "YN"))
        return Finger(n, 1);
    if (checkstring(key, "X"))
        return Coordinate(0);
    if (checkstring(key, "Y"))
        return Coordinate(1);
    if (checkstring(key, "DOWN"))
        return PanelIsTouched();
    if (checkstring(key, "UP"))
        return !PanelIsTouched();
    for (const Gesture& gesture : kGestures)
        if (checkstring(key, gesture.key))
            return Take(*gesture.result, gesture.value);
    if (checkstring(key, "REF"))
        return CurrentRef;
    if (checkstring(key, "LASTREF"))
        return LastRef;
    if (checkstring(key, "LASTX"))
        return LastX;
    if (checkstring(key, "LASTY"))
        return LastY;
    error("Invalid syntax");
}

} // namespace

void fun_touch()
{
    ReturnInteger(Answer(ep));
}

} // namespace fw
