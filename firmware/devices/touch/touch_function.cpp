// TOUCH(key): where the panel is touched, and how many fingers are on it.
#include "firmware/devices/touch/touch_panel.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

constexpr int kMostFingers = 10;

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
    for (const char* later : {"REF", "LASTREF", "LASTX", "LASTY", "SWL", "SWR", "SWU", "SWD", "SWIPE", "EXPAND",
                              "CONTRACT", "PINCH", "CW", "CCW", "ROTATE", "TAP", "DTAP", "HOLD", "TTAP"})
        if (checkstring(key, later))
            error("Not built yet");
    error("Invalid syntax");
}

} // namespace

void fun_touch()
{
    ReturnInteger(Answer(ep));
}

} // namespace fw
