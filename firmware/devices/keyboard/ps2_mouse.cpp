// MOUSE OPEN channel, clock, data | CLOSE channel | INTERRUPT ENABLE channel, routine | INTERRUPT DISABLE channel |
// SET channel, x, y, wheel
//
// At open the mouse is reset, asked for its wheel by the sample rates 200, 100 and 80, and set streaming. Its
// packets move the pointer within the display.
#include "firmware/devices/keyboard/ps2_mouse.h"

#include <algorithm>
#include <array>

#include "firmware/devices/buses/wii_controllers.h"
#include "firmware/devices/keyboard/ps2_link.h"
#include "firmware/devices/pins/external_io.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_edges.h"
#include "firmware/devices/pins/pin_io.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/sim/chip/sio.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/system/interrupts/interrupts.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/routine_checks.h"
#include "firmware/system/time/timers.h"
#include "firmware/usb/usb.h"

namespace fw {

constinit volatile int MOUSE_CLOCK = 0, MOUSE_DATA = 0;

namespace {

// The subcommands pass this as both the lower and the upper limit of their channel argument, so no
// other number is accepted.
constexpr int kChannel = 2;
constexpr uint8_t kWheelMouseId = 3;
// Stored when the mouse gives no answer to the identifier request. Like any identifier other than
// 3, it selects three-byte packets.
constexpr int kNoIdentifier = 100;
constexpr uint32_t kDebounceMs = 16;
constexpr uint64_t kDoubleClickFromMs = 100, kDoubleClickBeforeMs = 500, kDoubleClickForgetMs = 1000;

enum MouseCommand : uint8_t {
    kSetSampleRate = 0xF3,
    kReadId = 0xF2,
    kEnableStreaming = 0xF4,
    kDisableStreaming = 0xF5,
    kResetMouse = 0xFF,
};

constinit Ps2Receiver receiver{};
constinit volatile bool mouse0 = false;
// At 1 the bytes received are gathered into packets; at 0 they are only answers to commands, left
// in readreturn.
constinit volatile int runmode = 0;
constinit volatile int mouseID = 0;
// The latest byte, 0 to 255, or -1 when none has come since it was last taken.
constinit volatile int readreturn = -1;
constinit std::array<int16_t, 4> mouse{};
constinit volatile int bno = 0;
// The button flags of the previous packet, against which ApplyButtons recognises a new press.
constinit volatile uint8_t LastCode = 0;
constinit volatile bool mouseupdated = false;
constinit volatile int64_t lefttimer = 0, righttimer = 0;

ControllerRecord& Record()
{
    return nunstruct[kPs2MouseRecord];
}

bool OptionMouse()
{
    return Option.MOUSE_CLOCK != 0;
}

void OnEdge(const GpioEdge& edge)
{
    // The test for 0 comes first, so no pin is looked up while the mouse has none.
    if (MOUSE_CLOCK && edge.gpio == GpioOf(MOUSE_CLOCK) && (edge.events & GPIO_IRQ_EDGE_FALL))
        MNInterrupt(edge.levels);
}

const EdgeListener kListener{EdgeUser::Mouse, OnEdge};

// Both lines become inputs either way, which also releases a data line that a timed-out send left
// driven. Resetting the state drops a half-received frame, so the next edge is taken as a start
// bit.
void MouseKBDIntEnable(bool on)
{
    PinSetBit(MOUSE_CLOCK, PinOp::MakeInput);
    PinSetBit(MOUSE_DATA, PinOp::MakeInput);
    if (on)
        EnablePinEdges(EdgeUser::Mouse, MOUSE_CLOCK, GPIO_IRQ_EDGE_FALL);
    else
        DisablePinEdges(EdgeUser::Mouse);
    receiver.PS2State = Ps2Receiver::kIdle;
}

bool sendCommand(uint8_t byte)
{
    return SendPs2Byte(byte, MOUSE_CLOCK, MOUSE_DATA, false);
}

void StartReceiving()
{
    receiver.Code = 0;
    bno = 0;
    LastCode = 0;
    readreturn = -1;
    MouseKBDIntEnable(true);
}

// Listens for the mouse's answers for a while; the last byte that came, or -1.
int Listen(uint32_t ms)
{
    StartReceiving();
    MouseTimer = 0;
    int last = -1;
    // The wait runs its full time even after a byte has come, because an answer may have several.
    // To the identifier request a mouse sends 0xFA and then the identifier, and keeping the last
    // byte yields the identifier.
    while (MouseTimer <= ms) {
        if (readreturn >= 0) {
            last = readreturn;
            readreturn = -1;
        }
        routinechecks();
    }
    return last;
}

// The edge interrupt is off while sending, since the clock pulses of the send would otherwise be
// read as a frame. Neither the result of the send nor the answer is checked.
void Send(uint8_t byte, uint32_t listen_ms)
{
    MouseKBDIntEnable(false);
    sendCommand(byte);
    Listen(listen_ms);
}

void PreparePins()
{
    for (const int pin : {MOUSE_CLOCK, MOUSE_DATA}) {
        const unsigned gpio = GpioOf(pin);
        gpio_init(gpio);
        // PS/2 devices only pull the lines low, so the pull-ups provide the idle high level.
        gpio_pull_up(gpio);
        gpio_set_drive_strength(gpio, DriveStrength::Ma8);
    }
    gpio_set_input_hysteresis_enabled(GpioOf(MOUSE_CLOCK), true);
}

// Moves bit 3 into the sign bit of a byte and shifts back: 0x0F becomes 0xF0, which is -16, and
// then -1; 0x01 stays 1. The upper four bits of the value are lost.
int SignExtend4(int value)
{
    return static_cast<int8_t>(static_cast<uint8_t>(value << 4)) >> 4;
}

void ApplyButtons(uint8_t flags)
{
    ControllerRecord& r = Record();
    r.l = flags & 1;
    r.r = flags >> 1 & 1;
    r.middle = flags >> 2 & 1;
    if (r.click_ms > kDoubleClickForgetMs)
        r.double_click = 0;
    const int64_t now = mSecTimer;
    // Only the change from up to down counts, and only when more than 16 ms have passed since the
    // last accepted press, so contact bounce makes no second click.
    if ((flags & 1) && !(LastCode & 1) && now - lefttimer > kDebounceMs) {
        SignalController(kPs2MouseRecord);
        if (r.click_ms >= kDoubleClickFromMs && r.click_ms < kDoubleClickBeforeMs) {
            r.double_click = 1;
            // Moves the timer out of the double-click window, so a third press cannot pair with
            // the second. With presses at 0, 300 and 600 ms the second is a double click; the
            // third finds the timer at 800 and starts a new count.
            r.click_ms = kDoubleClickBeforeMs;
        } else {
            r.click_ms = 0;
        }
        lefttimer = now;
    }
    if ((flags & 2) && !(LastCode & 2) && now - righttimer > kDebounceMs)
        righttimer = now;
    LastCode = flags;
}

void ApplyPacket()
{
    ControllerRecord& r = Record();
    const auto flags = static_cast<uint8_t>(mouse[0]);
    // Each movement is a nine-bit number whose sign is in the flags: byte 0xFE with 0x10 set gives
    // 254 - 256 = -2.
    const int dx = (mouse[1] & 0xFF) - (flags & 0x10 ? 256 : 0);
    const int dy = (mouse[2] & 0xFF) - (flags & 0x20 ? 256 : 0);
    r.x = std::clamp(r.x + dx, 0, std::max(HRes - 1, 0));
    // The mouse counts upward movement as positive while display rows grow downward, hence the
    // subtraction. The inner max keeps the upper limit from falling below 0 when the display has
    // no height.
    r.y = std::clamp(r.y - dy, 0, std::max(VRes - 1, 0));
    mouseupdated = true;
    ApplyButtons(flags);
    if (mouseID == kWheelMouseId) {
        r.wheel += SignExtend4(mouse[3]);
    } else if (gui_font_width > 0 && gui_font_height > 0) {
        r.column = static_cast<uint16_t>(r.x / gui_font_width);
        r.row = static_cast<uint16_t>(r.y / gui_font_height);
    }
}

void TakeByte(uint8_t byte)
{
    // Stored in either mode, because Listen waits on it while the mouse is being set up.
    readreturn = byte;
    if (runmode != 1)
        return;
    if (bno == 0 && !(byte & 0x08))
        return; // out of step: a packet begins with bit 3 set
    mouse[bno] = byte;
    bno = bno + 1;
    if (bno == (mouseID == kWheelMouseId ? 4 : 3)) {
        bno = 0;
        ApplyPacket();
    }
}

// The pins of a MOUSE OPEN that are not the option's must be free.
void ClaimPins(int clock, int data)
{
    if (OptionMouse() && (clock != Option.MOUSE_CLOCK || data != Option.MOUSE_DATA))
        error("OPTION MOUSE declared with different pins");
    if (clock == Option.MOUSE_CLOCK && data == Option.MOUSE_DATA)
        return;
    for (const int pin : {clock, data}) {
        if (PinEntry(pin) > kReservedForFunction - 1)
            StandardError(Err::PinInUse, pin, pin);
    }
}

void RequireOpen()
{
    if (!mouse0)
        error("Not open");
}

void RequireChannel(Text text)
{
    getint(text, kChannel, kChannel);
}

void MouseOpen(Text text)
{
    const Arguments args(text, 3);
    // The commas count as items, so three arguments make 5.
    if (args.items() != 5)
        SyntaxError();
    args.Int(0, kChannel, kChannel);
    const int clock = getpinarg(args[1]);
    const int data = getpinarg(args[2]);
    ClaimPins(clock, data);
    MOUSE_CLOCK = clock;
    MOUSE_DATA = data;
    if (mouse0)
        return;
    initMouse0(0);
    // initMouse0 returns nothing; mouse0 is the only sign that it succeeded. On failure the pins
    // are given back and forgotten, unless they belong to the option.
    if (mouse0)
        return;
    if (!OptionMouse()) {
        ExtCfg(MOUSE_CLOCK, PinMode::Off);
        ExtCfg(MOUSE_DATA, PinMode::Off);
    }
    MOUSE_CLOCK = 0;
    MOUSE_DATA = 0;
    error("Open failed");
}

void MouseClose(Text text)
{
    RequireOpen();
    if (OptionMouse())
        error("Option MOUSE set - close invalid");
    RequireChannel(text);
    mouse0close();
}

void MouseInterrupt(Text text)
{
    RequireOpen();
    if (const Text rest = checkstring(text, "ENABLE")) {
        const Arguments args(rest, 2);
        if (args.items() != 3)
            SyntaxError();
        args.Int(0, kChannel, kChannel);
        InterruptRoutine& routine = ControllerRoutine(kPs2MouseRecord);
        // With no routine set so far, an earlier click may still be marked; clearing it keeps that
        // click from running the new routine.
        if (!routine)
            ClearControllerEvent(kPs2MouseRecord);
        routine = GetIntAddress(args[1]);
        IntSignal();
        return;
    }
    if (const Text rest = checkstring(text, "DISABLE")) {
        RequireChannel(rest);
        ControllerRoutine(kPs2MouseRecord) = nullptr;
        return;
    }
    SyntaxError();
}

void MouseSet(Text text)
{
    RequireOpen();
    const Arguments args(text, 4);
    if (args.items() != 7)
        SyntaxError();
    args.Int(0, kChannel, kChannel);
    // Positions outside the display are accepted here, but the next packet brings them back: x =
    // -50 followed by a movement of 3 gives -47, which is clamped to 0.
    const auto x = static_cast<int32_t>(args.Int(1, -HRes, HRes));
    const auto y = static_cast<int32_t>(args.Int(2, -VRes, VRes));
    const auto wheel = static_cast<int32_t>(args.Int(3, -1'000'000, 1'000'000));
    ControllerRecord& r = Record();
    r.x = x;
    r.y = y;
    r.wheel = wheel;
}

// A mouse opened by its option stays open through the reset; one opened by MOUSE OPEN is closed.
void CloseAtReset()
{
    if (!OptionMouse())
        mouse0close();
}

const IoResetStep kReset{IoResetStage::Mouse, CloseAtReset};

} // namespace

void MNInterrupt(uint64_t levels)
{
    // If the clock is already high again, the edge was too short to be a bit and is ignored.
    if (levels & GpioBit(GpioOf(MOUSE_CLOCK)))
        return;
    const bool data = levels & GpioBit(GpioOf(MOUSE_DATA));
    if (ClockInBit(receiver, data, Timer5) == FrameEvent::Byte)
        TakeByte(receiver.Code);
}

void initMouse0(int /*parameter*/)
{
    if (OptionMouse()) {
        MOUSE_CLOCK = Option.MOUSE_CLOCK;
        MOUSE_DATA = Option.MOUSE_DATA;
    } else if (MOUSE_CLOCK == 0) {
        return;
    } else {
        ExtCfg(MOUSE_CLOCK, kReservedForFunction);
        ExtCfg(MOUSE_DATA, kReservedForFunction);
    }
    PreparePins();
    mouseID = 0;
    runmode = 0;
    MouseKBDIntEnable(false);

    // The reset doubles as the test for a mouse: if nothing clocks the byte in, the function
    // returns with mouse0 still false.
    if (!sendCommand(kResetMouse))
        return;
    Listen(500);
    Send(kDisableStreaming, 5);
    for (const uint8_t rate : {200, 100, 80}) {
        Send(kSetSampleRate, 5);
        Send(rate, 5);
    }
    // Written out instead of using Send because the answer is needed here.
    MouseKBDIntEnable(false);
    sendCommand(kReadId);
    const int id = Listen(10);
    mouseID = id < 0 ? kNoIdentifier : id;
    Send(kSetSampleRate, 5);
    Send(200, 5);
    Send(kEnableStreaming, 5);

    receiver.PS2State = Ps2Receiver::kIdle;
    ControllerRecord& r = Record();
    r = {};
    r.type = static_cast<uint64_t>(mouseID);
    r.x = HRes / 2;
    r.y = VRes / 2;
    runmode = 1;
    StartReceiving();
    // Set last, so a mouse counts as open only when its record and packet state are ready.
    mouse0 = true;
}

void mouse0close()
{
    if (!mouse0)
        return;
    mouseID = 0;
    // Must precede the reset: the answers 0xFA and 0xAA both have bit 3 set and could pass for the
    // start of a packet.
    runmode = 0;
    MouseKBDIntEnable(false);
    sendCommand(kResetMouse);
    Listen(5);
    MouseKBDIntEnable(false);
    for (const int pin : {MOUSE_CLOCK, MOUSE_DATA})
        ExtCfg(pin, PinMode::Off);
    runmode = 0;
    mouse0 = false;
    ControllerRoutine(kPs2MouseRecord) = nullptr;
    Record() = {};
    // The pins are no longer the mouse's; an option mouse keeps its own.
    if (!OptionMouse()) {
        MOUSE_CLOCK = 0;
        MOUSE_DATA = 0;
    }
}

bool MouseRunning()
{
    return mouse0;
}

// Counts the milliseconds since the last left press, which ApplyButtons sets back to 0; it stands
// still while the mouse is closed.
void TickMouse()
{
    if (mouse0)
        Record().click_ms = Record().click_ms + 1;
}

// MOUSE OPEN | CLOSE | INTERRUPT | SET, or the USB mouse's forms in the editions that have one.
void cmd_mouse()
{
    if constexpr (kEdition.has_usb_host)
        return UsbMouseCommand();
    static constexpr Subcommand kForms[] = {
        {"OPEN", MouseOpen}, {"CLOSE", MouseClose}, {"INTERRUPT", MouseInterrupt}, {"SET", MouseSet}};
    if (!TrySubcommand(cmdline, kForms))
        SyntaxError();
}

} // namespace fw
