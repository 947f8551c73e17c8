// GUI CLICK PIN pin [, INV] | PIN OFF | DOWN | UP | [x, y]; the click output; CLICK(key).
//
// A click is a press of 50 ms and a release, and the statement ends 80 ms later, so that the program sees both edges
// as it would a finger's. Interrupt routines run during the waits, the statement resuming in its phase afterwards.
#include "firmware/devices/buses/wii_controllers.h"
#include "firmware/devices/keyboard/ps2_mouse.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_io.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/devices/touch/pointer.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/gui/touch_processing.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/interrupts/interrupts.h"
#include "firmware/system/options/option_record.h"

namespace fw {

constinit volatile bool gui_click_synthetic_down = false;
constinit volatile uint32_t ClickTimer = 0;

namespace {

constexpr uint64_t kPressUs = 50'000;
constexpr uint64_t kReleaseUs = 80'000;
constexpr uint64_t kSpinUs = 1500;

enum class ClickPhase : int32_t { Idle = 0, Pressing = 1, Released = 2 };

constinit int click_pin = 0;
constinit bool click_pin_inv = false;
constinit ClickPhase gui_click_phase = ClickPhase::Idle;
constinit uint64_t until = 0;

void RefuseInInterrupt()
{
    if (InterruptReturn)
        error("GUI CLICK / DOWN / UP cannot be used in an interrupt routine");
}

void ClickPinOff()
{
    if (!click_pin)
        return;
    ExtCfg(click_pin, PinMode::Off);
    click_pin = 0;
    click_pin_inv = false;
}

// GUI CLICK PIN pin [, INV] | PIN OFF
void ClickPin(Text text)
{
    if (checkstring(text, "OFF"))
        return ClickPinOff();
    if (click_pin)
        error("GUI CLICK PIN already set; use GUI CLICK PIN OFF first");
    const Arguments args(text, 2);
    if (args.items() != 1 && !(args.items() == 3 && args.Is(1, "INV")))
        SyntaxError();
    const int pin = getpinarg(args[0]);
    CheckPinIsFree(pin);
    const bool inverted = args.items() == 3;
    if (inverted) {
        ExtCfg(pin, PinMode::DigitalOut);
        PinSetBit(pin, PinOp::Low);
        ExtCfg(pin, PinMode::DigitalIn, static_cast<int>(PinOp::PullDown));
    } else {
        ExtCfg(pin, PinMode::DigitalIn, static_cast<int>(PinOp::PullUp));
    }
    click_pin = pin;
    click_pin_inv = inverted;
}

void ClickDown(Text)
{
    RefuseInInterrupt();
    cursor_sync_mouse_to_cursor();
    gui_click_synthetic_down = true;
}

void ClickUp(Text)
{
    RefuseInInterrupt();
    gui_click_synthetic_down = false;
}

// Waits for the deadline; false when it has left for an interrupt routine, to come back to this statement.
bool WaitForDeadline()
{
    for (uint64_t now = time_us_64(); now < until; now = time_us_64()) {
        CheckAbort();
        if (check_interrupt()) {
            InterruptReturn = CmdTokenPtr;
            return false;
        }
        if (until - now > kSpinUs)
            host_idle();
    }
    return true;
}

// GUI CLICK [x, y]
void Click(Text text)
{
    RefuseInInterrupt();
    if (gui_click_phase == ClickPhase::Idle) {
        if (!AtStatementEnd(text)) {
            const Arguments args(text, 2);
            if (args.items() != 3)
                SyntaxError();
            const auto x = static_cast<int32_t>(args.Int(0, 0, std::max<int>(HRes, 1) - 1));
            const auto y = static_cast<int32_t>(args.Int(1, 0, std::max<int>(VRes, 1) - 1));
            cursor_x = x;
            cursor_y = y;
            cursor_invalidate();
        }
        cursor_sync_mouse_to_cursor();
        gui_click_synthetic_down = true;
        gui_click_phase = ClickPhase::Pressing;
        until = time_us_64() + kPressUs;
    }
    if (gui_click_phase == ClickPhase::Pressing) {
        if (!WaitForDeadline())
            return;
        gui_click_synthetic_down = false;
        gui_click_phase = ClickPhase::Released;
        until = time_us_64() + kReleaseUs;
    }
    if (!WaitForDeadline())
        return;
    gui_click_phase = ClickPhase::Idle;
}

} // namespace

int click_pin_pressed()
{
    if (!click_pin)
        return 0;
    const int level = PinReadFunc(click_pin);
    return click_pin_inv ? level : !level;
}

bool PointerPressed()
{
    const bool left_button = MouseRunning() && nunstruct[kPs2MouseRecord].l;
    return left_button || gui_click_synthetic_down || click_pin_pressed();
}

void ForgetPointerClicks()
{
    gui_click_synthetic_down = false;
    gui_click_phase = ClickPhase::Idle;
}

bool click_handle_gui_subcommand(Text text)
{
    const Text rest = checkstring(text, "CLICK");
    if (!rest)
        return false;
    if (const Text pin = checkstring(rest, "PIN"))
        ClickPin(pin);
    else if (const Text down = checkstring(rest, "DOWN"))
        ClickDown(down);
    else if (const Text up = checkstring(rest, "UP"))
        ClickUp(up);
    else
        Click(rest);
    return true;
}

// A mouse button presses where the mouse is; a held GUI CLICK or the click button at the cursor, as emulated clicks.
void TickPointer()
{
    TickMouse();
    const ControllerRecord& mouse = nunstruct[kPs2MouseRecord];
    const bool button = MouseRunning() && mouse.l;
    const bool at_mouse = button || gui_click_synthetic_down;
    const bool pressed = at_mouse || click_pin_pressed();
    FeedPointerPress(pressed, at_mouse ? mouse.x : cursor_x, at_mouse ? mouse.y : cursor_y, pressed && !button);
}

} // namespace fw
