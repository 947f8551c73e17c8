/*
 * Keeps the simulated Wii controller and USB game pads in a consistent state. The kind chosen
 * through SetWiiKind decides which axis table, button names and button mask apply afterwards.
 * SetWiiButtons and SetGamepadButtons compare new bits with the stored ones before replacing them,
 * and a change that counts sets a pending flag for the channel or controller. They do not run the
 * interrupt routine themselves.
 */
#include "host/devices/models/peripherals/game_controllers.h"

namespace host {
namespace {

struct WiiAxis {
    std::string_view name;
    int maximum;
    int rest;
};

// A Nunchuck has five axes; the "-" entry fills the sixth place so that both tables have the same
// length.
constexpr WiiAxis kNunchuckAxes[kWiiAxisCount] = {
    {"JX", 255, 128}, {"JY", 255, 128}, {"AX", 1023, 512}, {"AY", 1023, 512}, {"AZ", 1023, 712}, {"-", 1023, 0},
};
constexpr WiiAxis kClassicAxes[kWiiAxisCount] = {
    {"LX", 252, 128}, {"LY", 252, 128}, {"RX", 248, 128}, {"RY", 248, 128}, {"L", 248, 0}, {"R", 248, 0},
};

const WiiAxis& AxisOf(WiiKind kind, int axis)
{
    // Every kind other than Nunchuck, None included, uses the Classic table.
    const WiiAxis* axes = kind == WiiKind::Nunchuck ? kNunchuckAxes : kClassicAxes;
    return axes[axis % kWiiAxisCount];
}

constexpr std::string_view kGamepadAxisNames[kGamepadAxisCount] = {"LX", "LY", "RX", "RY", "L", "R"};
constexpr std::string_view kGamepadButtonNames[kGamepadButtonCount] = {
    "R1", "Start", "Home", "Select", "L1", "Down", "Right", "Up", "Left", "R2", "Y", "B", "X", "A", "L2", "Touch",
};
constexpr int kStickRest = 128;

} // namespace

void SetWiiKind(WiiKind kind)
{
    WiiState& wii = g_WiiState;
    wii.kind = kind == WiiKind::Nunchuck ? WiiKind::Nunchuck : WiiKind::Classic;
    // Cleared directly and not through SetWiiButtons, so changing the kind raises no interrupt.
    wii.buttons = 0;
    for (int axis = 0; axis < kWiiAxisCount; ++axis)
        wii.values[axis] = AxisOf(wii.kind, axis).rest;
}

int GetWiiAxisMaximum(WiiKind kind, int axis)
{
    return AxisOf(kind, axis).maximum;
}

std::string_view GetWiiAxisName(WiiKind kind, int axis)
{
    return AxisOf(kind, axis).name;
}

std::string_view WiiButtonNames(WiiKind kind)
{
    // A name's position is its bit number. The "-" stands at bit 7, the gap in kClassicButtonMask.
    return kind == WiiKind::Nunchuck ? "C Z" : "Right Down L Select Home Start R - Left Up ZR X A Y B";
}

void SetWiiButtons(uint32_t buttons)
{
    WiiState& wii = g_WiiState;
    const bool nunchuck = wii.kind == WiiKind::Nunchuck;
    buttons &= nunchuck ? kNunchuckButtonMask : kClassicButtonMask;
    if (buttons == wii.buttons)
        return;
    // A Nunchuck interrupts when C or Z goes down; a Classic on any change of a button in its mask.
    const uint32_t raised = nunchuck ? buttons & ~wii.buttons : (buttons ^ wii.buttons) & wii.mask;
    // If a Nunchuck goes from 0x1 to 0x3, raised is 0x2 and the interrupt becomes pending. Going
    // back to 0x1 gives 0 and leaves the flag as it was.
    if (!wii.routine.empty() && raised != 0)
        wii.pending = true;
    wii.buttons = buttons;
}

void ResetUsbGamepadAxes()
{
    GamepadState& pads = g_GamepadState;
    if (pads.initialised)
        return;
    pads.initialised = true;
    for (int channel = 1; channel <= kLastUsbPadChannel; ++channel)
        pads.channels[channel].type = GamepadType::Ps4;
    // Channels 1 and 2 get just a type above; the resting axes are for the USB channels, and of
    // those the first starts plugged in.
    for (int channel = kFirstUsbPadChannel; channel <= kLastUsbPadChannel; ++channel) {
        GamepadChannel& pad = pads.channels[channel];
        pad.axes = {kStickRest, kStickRest, kStickRest, kStickRest, 0, 0};
        pad.plugged = channel == kFirstUsbPadChannel;
    }
    pads.shown_channel = kFirstUsbPadChannel;
}

std::string_view GetGamepadAxisName(int axis)
{
    return kGamepadAxisNames[axis % kGamepadAxisCount];
}

std::span<const std::string_view> GamepadButtonNames()
{
    return kGamepadButtonNames;
}

void SetGamepadButtons(int channel, uint32_t bits)
{
    if (channel < 1 || channel > kLastUsbPadChannel)
        return;
    GamepadChannel& pad = g_GamepadState.channels[channel];
    // An unplugged pad reads as no buttons, so the first call after unplugging lets go of held
    // ones, which can itself raise the interrupt.
    const uint32_t effective = pad.plugged ? bits & 0xFFFF : 0;
    if (effective != pad.buttons && !pad.routine.empty() && ((effective ^ pad.buttons) & pad.mask) != 0)
        pad.pending = true;
    // Stored even when the mask hides the change, so the next comparison starts from the true
    // state.
    pad.buttons = effective;
}

bool HasForeignGamepad()
{
    for (int channel = kFirstUsbPadChannel; channel <= kLastUsbPadChannel; ++channel) {
        const GamepadChannel& pad = g_GamepadState.channels[channel];
        if (pad.plugged && pad.type != GamepadType::Ps4)
            return true;
    }
    return false;
}

} // namespace host
