/*
 * Turns the touch panel, a USB touch screen and the mouse pointer into one stream of presses and
 * releases and applies them to the GUI controls. TickTouch finds the edges on the tick and leaves
 * them in TouchDown and TouchUp; ServiceGuiControls picks them up later through ProcessTouch,
 * which calls Press or Release. Those change and redraw the control hit, or pass the touch to the
 * open input surface named by InvokingCtrl. They also flag the program's touch interrupts, which
 * GuiInterruptDue hands out. When a pen-down routine is set, surfaces are opened by
 * DrawDelayedGuiPopups, and no touch is processed until then.
 */
#include "firmware/graphics/gui/touch_processing.h"

#include "firmware/devices/pins/external_io.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/devices/touch/gestures.h"
#include "firmware/devices/touch/touch_panel.h"
#include "firmware/graphics/gui/controls.h"
#include "firmware/graphics/gui/keypads.h"
#include "firmware/interpreter/number_text.h"
#include "firmware/devices/touch/pointer.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/timers.h"
#include "firmware/usb/usb.h"
#include "firmware/usb/usb_touch.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace fw {

// TouchState is the level the tick last saw. TouchDown and TouchUp are edges, which stay set until
// Press or Release has handled them.
constinit volatile bool TouchDown = false, TouchUp = false, TouchState = false;
constinit volatile int32_t TouchX = -1, TouchY = -1;
// Tells which source began the current press. It is decided at the down edge and selects where the
// position and the "still held" answer come from.
constinit volatile bool gui_click_from_mouse = false;
constinit int CurrentRef = 0, LastRef = 0;
constinit int16_t LastX = -1, LastY = -1;
constinit InterruptRoutine GuiIntDownVector = nullptr, GuiIntUpVector = nullptr;
constinit volatile bool gui_int_down = false, gui_int_up = false;
constinit volatile bool CheckGuiFlag = false;
// While one of these is set, ServiceGuiControls processes no touches, so a second press cannot
// reach the controls before the surface is open.
constinit bool DelayedDrawKeyboard = false, DelayedDrawFmtBox = false, DelayedDrawListbox = false;

namespace {

// A held spin box or list arrow steps at once, again after half a second and then ten times a
// second. A slider follows the pen twenty times a second.
constexpr uint32_t kFirstRepeatMs = 500;
constexpr uint32_t kNextRepeatMs = 100;
constexpr uint32_t kSliderFollowMs = 50;
constexpr uint32_t kSettleMs = 49; // between two looks at a panel
constexpr uint32_t kClickMs = 3;

// Fed by the pointer, on the tick.
constinit volatile bool pointer_pressed = false, pointer_emulated = false;
constinit volatile int32_t pointer_x = 0, pointer_y = 0;
// The tick's own view of the panel, kept while a read of the controller has the pins.
constinit volatile bool panel_was_down = false;
// The level last written to the click pin, so that the tick writes the pin only on a change.
constinit volatile bool click_output = false;

// Private to ProcessTouch.
constinit uint32_t repeat_ms = 0;
// The interval that brought the press being handled; each press that goes on repeating sets `repeat_ms` anew, so a
// press that lands on nothing that repeats ends the repeat.
constinit uint32_t repeated_ms = 0;
constinit bool waiting = false;

// A USB touch screen, where one is plugged in, stands in for the panel.
bool UsbTouchDown(bool& down)
{
    if constexpr (kEdition.has_usb_host) {
        if (usb_touch_present) {
            down = usb_touch_active;
            return true;
        }
    }
    return false;
}

// The on-screen keyboard takes touches as GUI controls do.
bool ScreenKeyboardShown()
{
    if constexpr (kEdition.has_on_screen_keyboard)
        return OSK_IsActive();
    return false;
}

// The tick's test. A plugged-in USB screen replaces the panel entirely; without an interrupt pin
// there is no panel. A GT911 is judged by its flag, other controllers by the pin, which is low
// while touched.
bool PanelIsDown()
{
    if (bool down; UsbTouchDown(down))
        return down;
    if (!Option.TOUCH_IRQ)
        return false;
    if (Option.TOUCH_CAP == kTouchGT911)
        return TouchPanelDown;
    return !gpio_get(GpioOf(Option.TOUCH_IRQ));
}

void Click()
{
    ClickTimer = ClickTimer + kClickMs;
}

// Asks only the source that began the press, so a repeat started by the mouse ends with the mouse
// button. Unlike PanelIsDown it queries a GT911 through a call and not through the flag.
bool StillDown()
{
    if (gui_click_from_mouse)
        return pointer_pressed;
    if (bool down; UsbTouchDown(down))
        return down;
    if (!Option.TOUCH_IRQ)
        return false;
    if (Option.TOUCH_CAP == kTouchGT911)
        return GT911TouchDown() != 0;
    return !gpio_get(GpioOf(Option.TOUCH_IRQ));
}

void OpenLater(bool& delayed, void (*open)(SurfaceOp))
{
    if (GuiIntDownVector)
        delayed = true;
    else
        open(SurfaceOp::Open);
}

// The text is saved to CancelValue before it is emptied, so a cancelled edit has something to
// return to. For a NUMBERBOX, PressControl has just written the number into that text.
void StartEditing(int ref, GuiControl& c)
{
    static_assert(kCancelValueSize == kControlTextSize);
    CopyText(CancelValue, c.text);
    c.text[0] = 0;
    c.state |= kEditing;
    PopUpRedrawAll(ref, true);
    InvokingCtrl = ref;
    CurrentRef = ref;
    GUIKeyDown = -1;
    Click();
}

void PressSpinBox(int ref, GuiControl& c)
{
    // A repeat finds the pen wherever it has slid; the box stays current, so that the release lets go of the arrow.
    if (c.state & (kUpHeld | kDownHeld))
        CurrentRef = ref;
    const int h = c.y2 - c.y1;
    float next;
    bool at_limit;
    // The arrow areas are as wide as the box is high: the left one steps down, the right one up,
    // and the middle does nothing.
    if (TouchX < c.x1 + h) {
        // A pen that slides to the other arrow while held does not reverse the count. This return
        // leaves repeat_ms at 0, so the repeating ends as well.
        if (c.state & kUpHeld)
            return;
        next = c.value - c.inc;
        // A step past the limit is refused, not shortened: with maximum 10 and step 3, a value of
        // 9 stays 9. The repeat then stops too.
        at_limit = next < c.min;
        if (!at_limit)
            c.state |= kDownHeld;
    } else if (TouchX > c.x2 - h) {
        if (c.state & kDownHeld)
            return;
        next = c.value + c.inc;
        at_limit = next > c.max;
        if (!at_limit)
            c.state |= kUpHeld;
    } else {
        return;
    }
    // Every result closer to zero than one step becomes 0, so with step 1 a value of 1.25 goes
    // down to 0.
    if (!at_limit) // a step of 0.1 from 0.3 lands on 0, not on a rounding error beside it
        c.value = next > -c.inc && next < c.inc ? 0 : next;
    TouchTimer = 0;
    repeat_ms = at_limit ? 0 : repeated_ms == 0 ? kFirstRepeatMs : kNextRepeatMs;
    CurrentRef = ref;
    DrawControl(ref);
    Click();
}

// The longer side decides the direction; a vertical slider has its minimum at the bottom. Half the
// thickness is left out at both ends: from x 10 to 210 and 20 high, the travel is 20 to 200 and a
// touch at 110 gives 0.5. The `+ 1` keeps the divisor above zero on a tiny slider.
void PressSlider(int ref, GuiControl& c)
{
    const int w = c.x2 - c.x1, h = c.y2 - c.y1;
    double f;
    if (w >= h) {
        const int left = c.x1 + h / 2, right = std::max(c.x2 - h / 2, left + 1);
        f = static_cast<double>(TouchX - left) / (right - left);
    } else {
        const int top = c.y1 + w / 2, bottom = std::max(c.y2 - w / 2, top + 1);
        f = static_cast<double>(bottom - TouchY) / (bottom - top);
    }
    f = std::clamp(f, 0.0, 1.0);
    double v = c.min + (static_cast<double>(c.max) - c.min) * f;
    // Rounds to the nearest step counted from min. For 0 to 10 in steps of 3, a value of 5 gives
    // 2.17, cut to 2, so 6. Rounding can overshoot: 0 to 11 gives 12 at the far end, which the
    // clamp brings back to 11.
    if (c.inc > 0)
        v = c.min + static_cast<int64_t>((v - c.min) / c.inc + 0.5) * static_cast<double>(c.inc);
    v = std::clamp(v, static_cast<double>(c.min), static_cast<double>(c.max));
    // Only the first press clicks, not the calls that follow the pen.
    if (repeated_ms == 0)
        Click();
    repeat_ms = kSliderFollowMs;
    TouchTimer = 0;
    CurrentRef = ref;
    // Compared as float, the type stored, so a pen at rest causes no redraw.
    if (static_cast<float>(v) != c.value) {
        c.value = static_cast<float>(v);
        DrawControl(ref);
    }
}

// True when the control took the press; FRAME and CAPTION let it through to the controls behind them.
bool PressControl(int ref)
{
    GuiControl& c = Ctrl[ref];
    const auto take = [&](float value) {
        c.value = value;
        CurrentRef = ref;
        DrawControl(ref);
        Click();
    };
    switch (c.type) {
    // All three go to 1 here, but Release sets only BUTTON and AREA back to 0; a RADIO stays on.
    case ControlType::Button:
    case ControlType::Radio:
    case ControlType::Area: take(1); return true;
    case ControlType::Switch:
        // For a SWITCH, min and max are screen columns. A touch outside them is still taken, but
        // changes nothing.
        if (TouchX >= c.min && TouchX <= c.max)
            take(c.value == 0 ? 1 : 0);
        return true;
    case ControlType::CheckBox: take(c.value == 0 ? 1 : 0); return true;
    case ControlType::Gauge:
    case ControlType::BarGauge:
    case ControlType::Led:
    case ControlType::DisplayBox: CurrentRef = ref; return true;
    case ControlType::Frame:
    case ControlType::Caption:
    case ControlType::Free: return false;
    case ControlType::SpinBox: PressSpinBox(ref, c); return true;
    // The text is made from the value first, then the box is edited like a TEXTBOX.
    case ControlType::NumberBox: FloatToStr(c.text, c.value, 0, kGeneralForm, ' '); [[fallthrough]];
    case ControlType::TextBox:
        StartEditing(ref, c);
        KeyAltShift = 0;
        DrawControl(ref);
        OpenLater(DelayedDrawKeyboard, DrawKeyboard);
        return true;
    case ControlType::FormatBox:
        StartEditing(ref, c);
        OpenLater(DelayedDrawFmtBox, DrawFmtBox);
        return true;
    case ControlType::ListBox:
        // An empty list takes the press without opening a popup.
        if (ListOf(c).count > 0) {
            PopUpRedrawAll(ref, true);
            InvokingCtrl = ref;
            CurrentRef = ref;
            Click();
            OpenLater(DelayedDrawListbox, DrawListBoxPopup);
        }
        return true;
    case ControlType::Slider: PressSlider(ref, c); return true;
    }
    return true;
}

// A GAUGE and a BARGAUGE keep their size, not their right and bottom edges, in x2 and y2.
bool Contains(const GuiControl& c, int x, int y)
{
    int x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    if (c.type == ControlType::Gauge) {
        // A gauge centred at 100 with 40 in x2 is hit from 60 to 140 in x.
        x1 = c.x1 - c.x2, y1 = c.y1 - c.x2, x2 = c.x1 + c.x2, y2 = c.y1 + c.x2;
    } else if (c.type == ControlType::BarGauge) {
        x2 = c.x1 + c.x2, y2 = c.y1 + c.y2;
    }
    return x1 <= x && x <= x2 && y1 <= y && y <= y2;
}

void SurfaceOperation(SurfaceOp op)
{
    switch (Ctrl[InvokingCtrl].type) {
    case ControlType::NumberBox:
    case ControlType::TextBox: return DrawKeyboard(op);
    case ControlType::FormatBox: return DrawFmtBox(op);
    case ControlType::ListBox: return DrawListBoxPopup(op);
    default: return;
    }
}

// Handles a new press and every repeat of a held one. An open surface takes the touch before any
// control can see it.
void Press()
{
    // Clearing repeat_ms first means that a press which does not set it again ends the repeating,
    // while repeated_ms still tells the handlers whether this is a first press (0) or a repeat.
    repeated_ms = std::exchange(repeat_ms, 0);
    if (!gui_click_from_mouse) {
        TouchX = GetTouch(0);
        TouchY = GetTouch(1);
    } else {
        // For the pointer the tick has already stored the position; only a panel has to be read
        // here.
        touch_gesture_on_down(TouchX, TouchY);
    }
    TouchDown = false;
    TouchUp = false;
    CurrentRef = LastRef = 0;
    // The panel gave no position, so the press is dropped.
    if (!gui_click_from_mouse && TouchX == -1)
        return;
    if constexpr (kEdition.has_on_screen_keyboard) {
        if (!InvokingCtrl && OSK_IsActive() && OSK_Covers(TouchY))
            return OSK_HandleTouchDown(TouchX, TouchY);
    }
    if (InvokingCtrl) {
        SurfaceOperation(SurfaceOp::PenDown);
        // The popup may have closed itself during the pen-down, so InvokingCtrl is looked at again
        // before the repeat is set up.
        if (InvokingCtrl && Ctrl[InvokingCtrl].type == ControlType::ListBox && ListBoxArrowRepeat) {
            TouchTimer = 0;
            repeat_ms = repeated_ms == 0 ? kFirstRepeatMs : kNextRepeatMs;
        }
        gui_int_down = false;
        return;
    }
    // The program's pen-down interrupt is flagged even if no control is hit, but not for touches
    // on an open surface.
    gui_int_down = true;
    if (GuiIntDownVector)
        IntSignal();
    // Where controls overlap, the lowest number that takes the press wins.
    for (int ref = 1; ref < ControlCount(); ++ref) {
        if (CanBeTouched(Ctrl[ref]) && Contains(Ctrl[ref], TouchX, TouchY) && PressControl(ref))
            return;
    }
}

void Release()
{
    // The position of the release is kept apart, as TouchX and TouchY change with the next press.
    LastX = static_cast<int16_t>(TouchX);
    LastY = static_cast<int16_t>(TouchY);
    TouchDown = false;
    TouchUp = false;
    if (gui_click_from_mouse)
        touch_gesture_on_up(TouchX, TouchY);
    if constexpr (kEdition.has_on_screen_keyboard) {
        if (OSK_IsActive() && OSK_HandleTouchUp())
            return;
    }
    if (InvokingCtrl) {
        // Read before the operation, which may close the surface and set InvokingCtrl to 0.
        const bool was_list = Ctrl[InvokingCtrl].type == ControlType::ListBox;
        SurfaceOperation(SurfaceOp::PenUp);
        // A list popup that closes on release has had an item chosen, so the program gets its
        // pen-up interrupt. Other releases on a surface stay hidden from it.
        if (was_list && InvokingCtrl == 0) {
            gui_int_up = true;
            if (GuiIntUpVector)
                IntSignal();
        } else {
            gui_int_down = false;
        }
        return;
    }
    gui_int_up = true;
    if (GuiIntUpVector)
        IntSignal();
    // The control may have become untouchable since the press, and is then left as it is.
    if (CurrentRef && CanBeTouched(Ctrl[CurrentRef])) {
        GuiControl& c = Ctrl[CurrentRef];
        LastRef = CurrentRef;
        if (c.type == ControlType::Button || c.type == ControlType::Area) {
            c.value = 0;
            DrawControl(CurrentRef);
        } else if (c.type == ControlType::SpinBox) {
            c.state &= ~(kUpHeld | kDownHeld);
            DrawControl(CurrentRef);
        }
    }
    CurrentRef = 0;
}

// At most one event a call. A panel is looked at no more than every 50 ms, so that its readings settle; a held
// control repeats at its own interval.
void ProcessTouch()
{
    if constexpr (kEdition.has_on_screen_keyboard)
        OSK_PollFinger2();
    if (repeat_ms) {
        // A held press that repeats is turned into a new TouchDown once its interval is over, and
        // skips the settling wait below. If the pen has lifted, the repeat ends and the release
        // takes the normal way.
        if (StillDown()) {
            if (TouchTimer < repeat_ms)
                return;
            TouchDown = true;
        } else {
            repeat_ms = 0;
        }
    }
    if (!repeat_ms) {
        // The first call starts the timer, and a later one goes on once more than 49 ms have
        // passed. A pointer needs no settling, so its next call goes straight on.
        if (!waiting) {
            waiting = true;
            TouchTimer = 0;
        } else if (gui_click_from_mouse || TouchTimer > kSettleMs) {
            waiting = false;
        } else {
            return;
        }
    }
    if (TouchDown)
        Press();
    else if (TouchUp)
        Release();
}

// Runs on the tick and only counts: inc goes down to 1 and stays there, and CheckGui does the
// drawing outside the tick. An inc of 0 means no timeout.
void CheckGuiTimeouts()
{
    for (int ref = 1; ref < ControlCount(); ++ref) {
        GuiControl& c = Ctrl[ref];
        if (c.type == ControlType::Led && c.inc > 1)
            c.inc = c.inc - 1;
    }
}

void CheckGui()
{
    // Cleared first and set again if an LED is still counting, so the tick stops looking once none
    // is left. An LED at 1 has run out: it is switched off and redrawn, and its 0 keeps it from
    // being handled again.
    CheckGuiFlag = false;
    for (int ref = 1; ref < ControlCount(); ++ref) {
        GuiControl& c = Ctrl[ref];
        if (c.type != ControlType::Led)
            continue;
        if (c.inc > 1) {
            CheckGuiFlag = true;
        } else if (c.inc == 1) {
            c.inc = 0;
            c.value = 0;
            UpdateControl(ref);
        }
    }
}

void TickClickOutput()
{
    if (ClickTimer)
        ClickTimer = ClickTimer - 1;
    const bool active = ClickTimer != 0;
    if (Option.TOUCH_Click && active != click_output) {
        click_output = active;
        gpio_put(GpioOf(Option.TOUCH_Click), active);
    }
}

void TickPenEdges()
{
    bool usb_down = false;
    // While the pins are busy with a read of the controller the panel cannot be looked at. The
    // last known state is used then, so that the read causes no false edge.
    const bool panel = UsbTouchDown(usb_down) ? usb_down : TOUCH_GETIRQTRIS ? PanelIsDown() : panel_was_down;
    panel_was_down = panel;
    const bool pointer = pointer_pressed;
    const bool down = panel || pointer;
    // Panel and pointer count as one pen: the first one down makes the press, and the release
    // comes only when both are up. The panel has precedence if both go down together.
    if (down && !TouchState) {
        gui_click_from_mouse = !panel;
        TouchState = true;
        TouchDown = true;
    } else if (!down && TouchState) {
        TouchState = false;
        TouchUp = true;
    }
    // Written only while the pointer is pressed, so after the release the last pressed position
    // remains for Release.
    if (gui_click_from_mouse && pointer) {
        TouchX = pointer_x;
        TouchY = pointer_y;
    }
}

void ForgetGuiRoutines()
{
    GuiIntDownVector = GuiIntUpVector = nullptr;
    gui_int_down = false;
    gui_int_up = false;
}

const IoResetStep kReset{IoResetStage::Interrupts, ForgetGuiRoutines};

} // namespace

void FeedPointerPress(bool pressed, int x, int y, bool emulated)
{
    pointer_x = x;
    pointer_y = y;
    pointer_emulated = emulated;
    // Set last: the tick takes the position as soon as it sees the press, so the coordinates must
    // already be in place.
    pointer_pressed = pressed;
}

void TickTouch()
{
    // Comes before the early return, so a click under way also ends when there are no controls.
    TickClickOutput();
    if (!Ctrl && !ScreenKeyboardShown())
        return;
    if (CheckGuiFlag)
        CheckGuiTimeouts();
    TickPenEdges();
}

void ServiceGuiControls()
{
    const bool delayed = DelayedDrawKeyboard || DelayedDrawFmtBox || DelayedDrawListbox;
    if (!delayed && !calibrate)
        ProcessTouch();
    if (CheckGuiFlag)
        CheckGui();
}

InterruptRoutine GuiInterruptDue()
{
    // One routine is given per call, and pen-down is asked first, so a quick tap reports its press
    // before its release.
    if (InterruptRoutine routine = TakeFlaggedRoutine(GuiIntDownVector, gui_int_down))
        return routine;
    return TakeFlaggedRoutine(GuiIntUpVector, gui_int_up);
}

void DrawDelayedGuiPopups()
{
    if (DelayedDrawKeyboard) {
        DelayedDrawKeyboard = false;
        DrawKeyboard(SurfaceOp::Open);
    }
    if (DelayedDrawFmtBox) {
        DelayedDrawFmtBox = false;
        DrawFmtBox(SurfaceOp::Open);
    }
    if (DelayedDrawListbox) {
        DelayedDrawListbox = false;
        DrawListBoxPopup(SurfaceOp::Open);
    }
}

// The level at this moment, independent of the event flags. MSGBOX waits on this, as its loops do
// not go through ProcessTouch.
bool PenIsDown()
{
    bool usb_down = false;
    if (UsbTouchDown(usb_down))
        return usb_down || pointer_pressed;
    return (TOUCH_GETIRQTRIS && PanelIsDown()) || pointer_pressed;
}

bool PenPosition(int& x, int& y)
{
    x = GetTouch(0);
    y = GetTouch(1);
    // The panel's position comes first, and the pointer's is used only when the panel has none. On
    // false, x and y hold no usable position.
    if (x != -1 && y != -1)
        return true;
    if (!pointer_pressed)
        return false;
    x = pointer_x;
    y = pointer_y;
    return true;
}

bool PointerIsEmulated()
{
    return pointer_emulated;
}

void ResetTouchProcessing()
{
    CurrentRef = LastRef = 0;
    LastX = LastY = -1;
    ForgetGuiRoutines();
    // A flag left set here would keep ServiceGuiControls from processing touches after the reset.
    DelayedDrawKeyboard = DelayedDrawFmtBox = DelayedDrawListbox = false;
    repeat_ms = repeated_ms = 0;
    waiting = false;
}

} // namespace fw
