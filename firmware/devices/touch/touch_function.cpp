// TOUCH(key): where the panel is touched, and how many fingers are on it.
#include "firmware/devices/touch/touch_panel.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/devices/touch/gestures.h"
#include "firmware/devices/touch/pointer.h"
#include "firmware/graphics/gui/touch_processing.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/system/options/option_record.h"
#include "firmware/usb/usb_touch.h"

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
    if constexpr (kEdition.has_usb_host) {
        if (usb_touch_present)
            return usb_touch_active;
    }
    if (!TOUCH_GETIRQTRIS || !Option.TOUCH_IRQ)
        return false;
    if (Option.TOUCH_CAP == kTouchGT911)
        return GT911TouchDown() != 0;
    return !gpio_get(GpioOf(Option.TOUCH_IRQ));
}

// A resistive panel knows one touch only.
bool SeesSecondFinger()
{
    if constexpr (kEdition.has_usb_host) {
        if (usb_touch_present)
            return true;
    }
    return Option.TOUCH_CAP != kTouchResistive;
}

// The pointer's press, or the panel's.
bool Pressed()
{
    return PointerPressed() || PanelIsTouched();
}

// The panel's pixel while it is touched for itself, else the pointer's; -1 when nothing is pressed.
int Coordinate(int axis)
{
    if (!Pressed())
        return -1;
    if (PanelIsTouched() && !gui_click_from_mouse)
        return GetTouch(axis);
    return axis == 0 ? cursor_x : cursor_y;
}

// X, Y, DOWN, UP and the GUI's control values, which TOUCH( and CLICK( share.
struct PointerKey {
    const char* key;
    int64_t (*answer)();
};
const PointerKey kPointerKeys[] = {
    {"X", [] { return int64_t{Coordinate(0)}; }},
    {"Y", [] { return int64_t{Coordinate(1)}; }},
    {"DOWN", [] { return int64_t{Pressed()}; }},
    {"UP", [] { return int64_t{!Pressed()}; }},
    {"REF", [] { return int64_t{CurrentRef}; }},
    {"LASTREF", [] { return int64_t{LastRef}; }},
    {"LASTX", [] { return int64_t{LastX}; }},
    {"LASTY", [] { return int64_t{LastY}; }},
};

// False for a key that is not one of them.
bool PointerAnswer(Text key, int64_t& answer)
{
    for (const PointerKey& pointer : kPointerKeys) {
        if (checkstring(key, pointer.key)) {
            answer = pointer.answer();
            return true;
        }
    }
    return false;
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
        return SeesSecondFinger() ? GetTouch(kTouchSecondFinger | 0) : -1;
    if (checkstring(key, "Y2"))
        return SeesSecondFinger() ? GetTouch(kTouchSecondFinger | 1) : -1;
    if (Text n = checkstring(key, "XN"))
        return Finger(n, 0);
    if (Text n = checkstring(key, "YN"))
        return Finger(n, 1);
    if (int64_t answer; PointerAnswer(key, answer))
        return answer;
    for (const Gesture& gesture : kGestures)
        if (checkstring(key, gesture.key))
            return Take(*gesture.result, gesture.value);
    error("Invalid syntax");
}

} // namespace

void fun_touch()
{
    ReturnInteger(Answer(ep));
}

// CLICK(key): the pointer as TOUCH( reports it.
void fun_click()
{
    int64_t answer;
    if (!PointerAnswer(ep, answer))
        error("Invalid syntax");
    ReturnInteger(answer);
}

} // namespace fw
