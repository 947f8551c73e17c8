// MOUSE and DEVICE(MOUSE ...): the PS/2 mouse, or the USB mouse of the USB boards. Either is the PC's mouse over the
// Display window.
#include "host/devices/models/board.h"
#include "host/devices/models/display/display.h"
#include "host/devices/models/display/pointer.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/pc_input.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/hardware/devices/controller_statements.h"
#include "host/interpreter/hardware/pins/pin_argument.h"

#include <algorithm>
#include <utility>

namespace host {
namespace {

constexpr int kMouseChannel = 2;
constexpr int64_t kMostWheel = 1000000;
constexpr int kButtonBits = kLeftMouseButton | kRightMouseButton | kMiddleMouseButton;
constexpr std::string_view kSyntaxError = "Syntax error";
constexpr std::string_view kNotOpen = "Not open";

// The routine and pending flag serve both kinds of mouse; kInterrupt is built from this state. An
// empty routine means that no interrupt is wanted.
struct MouseState {
    bool open = false; // the PS/2 form
    std::string routine;
    bool pending = false;
};

MouseState g_mouse;

bool HasMouse()
{
    // A USB board has its mouse without any OPEN, and StmtMouse offers none there, so open stays
    // false on it.
    return g_Board.usb || g_mouse.open;
}

void ScanPs2Channel()
{
    // With both ends of the range at 2, any other channel is refused. The value itself is not
    // needed.
    EvalIntInRange(kMouseChannel, kMouseChannel);
}

void ExpectComma()
{
    // An error that is already pending is kept, so the first cause is the one reported.
    if (!ErrorPending() && !AcceptText(","))
        SetInterpreterError(kSyntaxError);
}

// MOUSE OPEN 2, clock, data
void MouseOpen()
{
    ScanPs2Channel();
    ExpectComma();
    // The -1 fills in for a pin that was not parsed because of an earlier error. The pins appear
    // in the log line but are not kept in g_mouse.
    const int clock = ErrorPending() ? -1 : ParsePinArgument();
    ExpectComma();
    const int data = ErrorPending() ? -1 : ParsePinArgument();
    if (!ExpectStatementEnd())
        return;
    g_mouse.open = true;
    AddSimulationLogLine("MOUSE OPEN 2, GP" + std::to_string(clock) + ", GP" + std::to_string(data) +
                         ": the PS2 mouse is the mouse on the Display window");
}

void CloseMouse()
{
    // Replacing the whole state drops the routine and any waiting interrupt with the open flag.
    // This also runs at each run start, so wheel and double click do not carry over; the pointer
    // position does.
    g_mouse = {};
    g_WheelNotches.for_host = 0;
    g_PointerState.double_clicked = false;
}

// MOUSE CLOSE 2
void MouseClose()
{
    ScanPs2Channel();
    if (ExpectStatementEnd() && Require(g_mouse.open, kNotOpen))
        CloseMouse();
}

// MOUSE SET 2, x, y [, wheel]; a PS/2 mouse needs the wheel.
void MouseSet()
{
    const bool usb = g_Board.usb;
    if (!usb && !Require(g_mouse.open, kNotOpen))
        return;
    ScanPs2Channel();
    ExpectComma();
    const int64_t width = g_DisplayState.Width, height = g_DisplayState.Height;
    // USB takes a position on the display, PS/2 also negative values: at a width of 320 the ranges
    // are 0 to 319 and -320 to 320.
    const int64_t x = usb ? EvalIntInRange(0, width - 1) : EvalIntInRange(-width, width);
    ExpectComma();
    const int64_t y = usb ? EvalIntInRange(0, height - 1) : EvalIntInRange(-height, height);
    // Stays empty when a USB program leaves the wheel out, and the current count is then kept.
    std::optional<int64_t> wheel;
    if (!ErrorPending() && AcceptText(","))
        wheel = EvalIntInRange(-kMostWheel, kMostWheel);
    else if (!usb)
        SetInterpreterError(kSyntaxError);
    if (!ExpectStatementEnd())
        return;
    g_PointerState.mouse = {int(x), int(y)};
    if (wheel)
        g_WheelNotches.for_host = int(*wheel);
}

// MOUSE INTERRUPT ENABLE n, sub  or  MOUSE INTERRUPT DISABLE n
void MouseInterrupt()
{
    const bool usb = g_Board.usb;
    if (!usb && !Require(g_mouse.open, kNotOpen))
        return;
    const bool enable = AcceptKeyword("ENABLE");
    if (!enable && !AcceptKeyword("DISABLE"))
        return SetInterpreterError(kSyntaxError);
    const int64_t channel = usb ? EvalIntInRange(1, 4) : EvalIntInRange(kMouseChannel, kMouseChannel);
    std::string routine;
    if (enable) {
        ExpectComma();
        if (ErrorPending())
            return;
        routine = ScanName();
        if (!Require(!routine.empty() && IsSubOrLabel(routine), "Interrupt routine " + routine + " not found"))
            return;
    }
    // On a USB board channels 1, 3 and 4 are parsed in full, including the routine check, and then
    // have no effect.
    if (!ExpectStatementEnd() || channel != kMouseChannel)
        return;
    // DISABLE arrives here with an empty name, which switches the interrupt off. Clearing pending
    // keeps an earlier click from reaching the new routine.
    g_mouse.routine = routine;
    g_mouse.pending = false;
}

// A click over the Display window interrupts the program that asked for it.
void ServiceMouse(int64_t)
{
    if (!g_PointerState.buttons_changed)
        return;
    // The flag is used up even when no routine is set, so a click made before INTERRUPT ENABLE
    // does not fire afterwards.
    g_PointerState.buttons_changed = false;
    if (HasMouse() && !g_mouse.routine.empty())
        g_mouse.pending = true;
}

// L, R or M: held now, or clicked since the last read, which forgets the click.
int64_t TakeButton(int bit)
{
    PointerState& pointer = g_PointerState;
    // clicked_buttons covers a press that was released again before the program looked: it reads 1
    // once, then 0. Only the bit asked for is cleared, so the other buttons keep their clicks.
    const bool held = (pointer.mouse_buttons | pointer.clicked_buttons) & bit;
    pointer.clicked_buttons &= ~bit;
    return held ? 1 : 0;
}

int64_t TakeAllButtons()
{
    PointerState& pointer = g_PointerState;
    const int64_t buttons = (pointer.mouse_buttons | pointer.clicked_buttons) & kButtonBits;
    // Reading B uses up the clicks of all buttons, so a following L, R or M reports only what is
    // still held.
    pointer.clicked_buttons = 0;
    return buttons;
}

int64_t TakeDoubleClick()
{
    return std::exchange(g_PointerState.double_clicked, false) ? 1 : 0;
}

// Pairs an item name with its reader. Some readers clear what they report, so each should be
// called once per DEVICE call.
struct MouseItem {
    std::string_view name;
    int64_t (*read)();
};

// T is the kind of mouse: 3 has a wheel.
constexpr MouseItem kMouseItems[] = {
    {"X", [] { return int64_t{g_PointerState.mouse.x}; }},
    {"Y", [] { return int64_t{g_PointerState.mouse.y}; }},
    {"L", [] { return TakeButton(kLeftMouseButton); }},
    {"R", [] { return TakeButton(kRightMouseButton); }},
    {"M", [] { return TakeButton(kMiddleMouseButton); }},
    {"W", [] { return int64_t{g_WheelNotches.for_host}; }},
    {"B", TakeAllButtons},
    {"D", TakeDoubleClick},
    {"T", [] { return int64_t{3}; }},
};

const RunReset kReset{CloseMouse, ResetTime::RunStart};
const BackgroundService kService{ServiceOrder::Mouse, ServiceMouse};
const InterruptSource kInterrupt{InterruptPriority::Mouse, g_mouse};

} // namespace

void StmtMouse()
{
    const bool usb = g_Board.usb;
    // On a USB board OPEN and CLOSE match no branch and end in the syntax error.
    if (!usb && AcceptKeyword("OPEN"))
        MouseOpen();
    else if (!usb && AcceptKeyword("CLOSE"))
        MouseClose();
    else if (AcceptKeyword("SET"))
        MouseSet();
    else if (AcceptKeyword("INTERRUPT"))
        MouseInterrupt();
    else
        SetInterpreterError(kSyntaxError);
}

void FnDeviceMouse(InterpValue& result)
{
    const int64_t channel = EvalIntInRange(1, 4);
    if (!ErrorPending() && !AcceptText(","))
        return SetInterpreterError("Argument count");
    const std::string item = ScanItemName();
    if (!ExpectText(")", "Expected )"))
        return;
    const MouseItem* found = std::ranges::find(kMouseItems, item, &MouseItem::name);
    // An unknown item is an error on every channel. A known one gives 0 on another channel or
    // without a mouse, and its reader is not called, so waiting clicks survive.
    if (Require(found != std::end(kMouseItems), kSyntaxError))
        SetValueInteger(result, channel == kMouseChannel && HasMouse() ? found->read() : 0);
}

} // namespace host
