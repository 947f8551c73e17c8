// GAMEPAD and DEVICE(GAMEPAD ...): the USB game pads of the USB boards, played by the USB gamepad window.
#include "host/devices/models/board.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/modules.h"
#include "host/devices/models/peripherals/game_controllers.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/hardware/devices/controller_statements.h"

#include "common/text/encoding.h"

namespace host {
namespace {

constexpr std::string_view kInterruptUsage = "Use GAMEPAD INTERRUPT ENABLE n, handler [, mask]";

bool RequireUsbBoard(std::string_view message)
{
    return Require(g_Board.usb, message);
}

// An error is raised for a bad channel but the number is still returned, so it must not be used as
// an index while an error is pending.
int64_t ScanChannel()
{
    const int64_t channel = EvalInteger();
    RaiseUnless(channel >= 1 && channel <= kLastUsbPadChannel, "GAMEPAD: the channel must be 1 to 4");
    return channel;
}

void InterruptEnable()
{
    const int64_t channel = ScanChannel();
    if (!ExpectCommaOrError(kInterruptUsage))
        return;
    const std::string routine = ScanName();
    // The handler has to exist already when the interrupt is enabled, not just when it fires.
    if (!Require(!routine.empty() && IsSubOrLabel(routine), "Interrupt routine " + routine + " not found"))
        return;
    // Without a mask all sixteen bits are let through.
    int64_t mask = 0xFFFF;
    ScanOptionalCommaInt(mask);
    if (!ExpectStatementEnd())
        return;
    // The array is indexed by the channel number itself, with no 1 taken off.
    GamepadChannel& pad = g_GamepadState.channels[channel];
    pad.routine = routine;
    // Bits above the sixteenth are dropped, so &H1FFFF is stored as &HFFFF.
    pad.mask = uint32_t(mask) & 0xFFFF;
    // An event noted for the earlier handler must not set off the new one.
    pad.pending = false;
}

void InterruptDisable()
{
    const int64_t channel = ScanChannel();
    if (!ExpectStatementEnd())
        return;
    GamepadChannel& pad = g_GamepadState.channels[channel];
    // The pending flag goes along with the routine, or TakePadInterrupt could still hand out an
    // empty name.
    pad.routine.clear();
    pad.pending = false;
}

void GamepadInterrupt()
{
    if (AcceptKeyword("ENABLE"))
        InterruptEnable();
    else if (AcceptKeyword("DISABLE"))
        InterruptDisable();
    else
        SetInterpreterError("Use GAMEPAD INTERRUPT ENABLE n, handler [, mask] or GAMEPAD INTERRUPT DISABLE n");
}

// Only looks and changes nothing; the flag is cleared when TakePadInterrupt takes the event.
bool IsPadPending()
{
    for (const GamepadChannel& pad : g_GamepadState.channels) {
        if (pad.pending)
            return true;
    }
    return false;
}

// Hands out one routine a call, lowest channel first. With channels 3 and 4 both pending, the
// first call returns the routine of 3 and the next that of 4. Clearing the flag before returning
// keeps one event from being handled twice.
std::string TakePadInterrupt()
{
    for (GamepadChannel& pad : g_GamepadState.channels) {
        if (pad.pending) {
            pad.pending = false;
            return pad.routine;
        }
    }
    return {};
}

// Events left over from the last run must not interrupt the new one. Routines and masks are not
// touched here.
void ForgetPendingPads()
{
    for (GamepadChannel& pad : g_GamepadState.channels)
        pad.pending = false;
}

// Between statements too, so that a program polling the pad in a tight loop sees a key as soon as it goes down.
const BackgroundService kKeys{ServiceOrder::Gamepad, [](int64_t) { PollGamepadKeys(); }};
const RunReset kReset{ForgetPendingPads, ResetTime::RunStart};
const InterruptSource kInterrupt{InterruptPriority::Gamepad, IsPadPending, TakePadInterrupt};

} // namespace

void StmtGamepad()
{
    if (!RequireUsbBoard("GAMEPAD needs a USB board: pick one ending in USB in the Hardware list"))
        return;
    const std::string word = ScanName();
    if (word == "INTERRUPT") {
        GamepadInterrupt();
    } else if (word == "HAPTIC" || word == "COLOUR" || word == "COLOR") {
        // Taken before the skip below, which moves past it; the arguments are logged as text and
        // not evaluated.
        const std::string rest = common::ToUtf8(GetRestOfStatement());
        AddSimulationLogLine("GAMEPAD " + word + " " + rest + " (a PS4 pad would rumble / light up)");
        SkipRestOfStatement();
    } else if (word == "MONITOR" || word == "CONFIGURE") {
        AddSimulationLogLine("GAMEPAD " + word + ": for real pads only (Quillon's pad needs no set-up)");
        SkipRestOfStatement();
    } else {
        return SetInterpreterError("Use GAMEPAD INTERRUPT | HAPTIC | COLOUR | MONITOR | CONFIGURE");
    }
    if (ErrorPending())
        return;
    ResetUsbGamepadAxes();
    // Only a window that is already shown is shown again, so the statement does not open one by
    // itself.
    if (g_ModuleShown[Module::UsbGamepad])
        ShowModuleWindow(Module::UsbGamepad, true);
}

void FnDeviceGamepad(InterpValue& result)
{
    if (!RequireUsbBoard("DEVICE(GAMEPAD ...) needs a USB board: pick one ending in USB in the Hardware list"))
        return;
    const int64_t channel = EvalInteger();
    if (!ExpectCommaOrError("Use DEVICE(GAMEPAD n, item)"))
        return;
    const std::string item = ScanItemName();
    if (!ExpectText(")", "Expected )") ||
        !Require(channel >= 1 && channel <= kLastUsbPadChannel, "DEVICE(GAMEPAD n ...): the channel must be 1 to 4"))
        return;
    // Comes after the syntax and channel checks, so a faulty call leaves the axes alone.
    ResetUsbGamepadAxes();

    static constexpr std::string_view kAxes[] = {"LX", "LY", "RX", "RY", "L", "R"};
    // Accepted as items but never given a value below, so they read as 0.
    static constexpr std::string_view kMotion[] = {"GX", "GY", "GZ", "AX", "AY", "AZ"};
    // The place in kAxes is also the index into pad.axes, so the two orders must agree: LX is 0,
    // RY is 3 and R is 5.
    const auto axis = std::ranges::find(kAxes, item);
    const bool known = axis != std::end(kAxes) || item == "B" || item == "T" || std::ranges::count(kMotion, item);
    if (!Require(known, "DEVICE(GAMEPAD n, item): items LX LY RX RY L R B T GX GY GZ AX AY AZ"))
        return;
    const GamepadChannel& pad = g_GamepadState.channels[channel];
    // Channels 1 and 2 hold the keyboard and the mouse; a generic pad has neither sticks nor triggers.
    int64_t value = 0;
    // An unplugged pad is no error: any known item reads as 0.
    if (channel >= kFirstUsbPadChannel && pad.plugged) {
        if (item == "B")
            value = pad.buttons;
        else if (item == "T")
            value = int64_t(pad.type);
        else if (axis != std::end(kAxes) && pad.type != GamepadType::Generic)
            value = pad.axes[axis - std::begin(kAxes)];
    }
    SetValueInteger(result, value);
}

} // namespace host
