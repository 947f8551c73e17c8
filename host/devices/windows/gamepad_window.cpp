// The USB gamepad window: two pads, on channels 3 and 4, with six axes and sixteen buttons each. The PC's keys press
// the first pad's buttons while this window or the Display window is active. A run on the core is handed the pads.
#include "host/devices/models/core_link.h"
#include "host/devices/models/frontend.h"
#include "host/devices/windows/controller_windows.h"
#include "host/devices/windows/device_window.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/gadgets.h"
#include "host/toolkit/keys.h"

namespace host {
namespace {

// Keeps the window's gadgets and the shared g_GamepadState in step, for one shown channel at a
// time. A click or a slider move goes through ReadControls into the state and on to
// SetGamepadButtons; ShowChannel copies the state back into the gadgets. The PC's keys are polled
// on the toolkit's turns and kept in keyboard_bits, apart from the window's own window_bits, so
// that neither source erases the other. PressedBits joins the two just before they are sent.
constexpr ui::Window kWindow{ui::HostWindowId::UsbGamepad};
constexpr ui::Window kDisplayWindow{ui::HostWindowId::Display};
constexpr ui::Label kHelp{kWindow, 444};
constexpr ui::Combo kChannelChoice{kWindow, 445};
constexpr ui::Combo kTypeChoice{kWindow, 446};
constexpr ui::Label kButtonsText{kWindow, 447};
constexpr ui::CheckBox kPluggedIn{kWindow, 448};
// The gadgets in a row are reached by adding an index to the first one. Six axis labels take ids
// 491 to 496, six sliders 497 to 502, and sixteen buttons start at 503, so one more axis would run
// into the next block.
constexpr ui::Label kFirstAxisLabel{kWindow, 491};
constexpr ui::Slider kFirstSlider{kWindow, 497};
constexpr ui::CheckBox kFirstButton{kWindow, 503};

struct KeyButton {
    ui::Key key;
    // A bit position, not a mask: 13 stands for 1 << 13 = 8192 in the button word.
    int bit;
};

constexpr KeyButton kKeyButtons[] = {
    {ui::Key::Up, 7},
    {ui::Key::Down, 5},
    {ui::Key::Left, 8},
    {ui::Key::Right, 6},
    {ui::CharacterKey('Z'), 13},
    {ui::CharacterKey('X'), 11},
    {ui::CharacterKey('A'), 12},
    {ui::CharacterKey('S'), 10},
    {ui::CharacterKey('Q'), 4},
    {ui::CharacterKey('W'), 0},
    {ui::Key::Return, 1},
    {ui::Key::Backspace, 3},
};

// Returns a reference into the state, so callers write through it. It indexes without a check and
// relies on OnChannelChosen keeping shown_channel at 3 or 4.
GamepadChannel& ShownPad()
{
    return g_GamepadState.channels[g_GamepadState.shown_channel];
}

// What the pad's owner presses: the window's toggles, and on channel 3 the keys.
uint32_t PressedBits(int channel)
{
    // With Z held (bit 13) and the toggle for bit 0 ticked, channel 3 gives 8192 + 1 = 8193 and
    // channel 4 gives only its own toggles. A button held by both sources is let go when both have
    // released it.
    const uint32_t keys = channel == kFirstUsbPadChannel ? g_GamepadState.keyboard_bits : 0;
    return g_GamepadState.channels[channel].window_bits | keys;
}

// Shared by the sliders and the buttons: whichever one changed, the whole pad is read again, so no
// handler needs to know its own index.
void ReadControls()
{
    GamepadChannel& pad = ShownPad();
    for (int axis = 0; axis < kGamepadAxisCount; ++axis)
        pad.axes[axis] = (kFirstSlider + axis).Value();
    // Rebuilt from zero, since the loop only sets bits; an unticked button would otherwise stay
    // pressed.
    pad.window_bits = 0;
    for (int bit = 0; bit < kGamepadButtonCount; ++bit) {
        if ((kFirstButton + bit).IsTicked())
            pad.window_bits |= 1u << bit;
    }
    SetGamepadButtons(g_GamepadState.shown_channel, PressedBits(g_GamepadState.shown_channel));
    ShowGamepadValues();
}

void OnChannelChosen()
{
    // Row 0 is channel 3. With no row selected, -1 + 3 = 2 lies outside the pads' range and falls
    // back to channel 3.
    const int channel = kChannelChoice.Selected() + kFirstUsbPadChannel;
    g_GamepadState.shown_channel =
        channel >= kFirstUsbPadChannel && channel <= kLastUsbPadChannel ? channel : kFirstUsbPadChannel;
    OpenUsbGamepadWindow();
}

void OnPluggedIn()
{
    const int channel = g_GamepadState.shown_channel;
    // Stored before the bits are sent, so that SetGamepadButtons runs with the new plug state in
    // place.
    ShownPad().plugged = kPluggedIn.IsTicked();
    SetGamepadButtons(channel, PressedBits(channel));
    AddSimulationLogLine("USB gamepad on channel " + std::to_string(channel) +
                         (ShownPad().plugged ? " plugged in" : " unplugged"));
    // The window is already up here, so this ends in ShowChannel, which greys or enables the other
    // gadgets to match.
    OpenUsbGamepadWindow();
}

void OnTypeChosen()
{
    // The combo's rows must keep the order of the enum from Ps4 on: row 2 becomes Ps4 + 2.
    // ShowChannel does the reverse sum.
    if (kTypeChoice.Selected() >= 0)
        ShownPad().type = GamepadType(kTypeChoice.Selected() + int(GamepadType::Ps4));
    OpenUsbGamepadWindow();
}

// Only places the gadgets; their values come from ShowChannel, which is registered as the window's
// shown step.
void Create()
{
    std::vector<ui::Item> items;
    items.push_back(kHelp
                        .CreateWrapping("Click a button to press it, again to let go. Keys (this window or the "
                                        "Display window active): arrows = D-pad, Z = A, X = B, A = X, S = Y, Q = "
                                        "L1, W = R1, Enter = Start, Backspace = Select",
                                        3)
                        .At(12, 10, 526, 48));
    items.push_back(kChannelChoice.Create({"Channel 3 (first pad)", "Channel 4 (second pad)"})
                        .At(12, 64, 180, 24)
                        .OnChange(OnChannelChosen));
    items.push_back(
        kTypeChoice.Create({"PS4 (T = 128)", "PS3 (T = 129)", "Generic / SNES (T = 130)", "Xbox style (T = 131)"})
            .At(202, 64, 190, 24)
            .Tip("A generic (SNES style) pad has no sticks or triggers: only B and T")
            .OnChange(OnTypeChosen));
    items.push_back(kButtonsText.Create().At(402, 66, 136, 20));
    for (int axis = 0; axis < kGamepadAxisCount; ++axis) {
        items.push_back((kFirstAxisLabel + axis).Create().At(12, 102 + 28 * axis, 80, 20));
        items.push_back((kFirstSlider + axis).Create(0, 255, 0).At(97, 98 + 28 * axis, 441, 24).OnChange(ReadControls));
    }
    // Six buttons to a row: bit 13 lands in column 1 of row 2, at x = 12 + 88 = 100 and y = 276 +
    // 76 = 352. The last row holds four and ends at x = 360, which leaves room for the plug box at
    // 364.
    for (int bit = 0; bit < kGamepadButtonCount; ++bit) {
        items.push_back((kFirstButton + bit)
                            .Create(GamepadButtonNames()[bit])
                            .At(12 + 88 * (bit % 6), 276 + 38 * (bit / 6), 84, 30)
                            .OnChange(ReadControls));
    }
    items.push_back(kPluggedIn.Create("Plugged in")
                        .At(364, 356, 174, 22)
                        .Tip("Untick to unplug this pad: KX.INFO(USB n) gives 0 and DEVICE(GAMEPAD n, ...) reads 0, "
                             "as with no pad on a real Zedu")
                        .OnChange(OnPluggedIn));
    CreateDeviceWindow(kWindow, "Quillon - USB Gamepad", {550, 392}, ui::Fixed(std::move(items)));
}

void ShowChannel()
{
    // Comes before the axes are read below, so the sliders show the values after the reset.
    ResetUsbGamepadAxes();
    const GamepadChannel& pad = ShownPad();
    kChannelChoice.Select(g_GamepadState.shown_channel - kFirstUsbPadChannel);
    kTypeChoice.Select(int(pad.type) - int(GamepadType::Ps4));
    kPluggedIn.SetTicked(pad.plugged);
    kTypeChoice.Enable(pad.plugged);
    for (int axis = 0; axis < kGamepadAxisCount; ++axis) {
        const ui::Slider slider = kFirstSlider + axis;
        // A generic pad has no sticks or triggers, so its sliders are greyed even while it is
        // plugged in.
        slider.Enable(pad.plugged && pad.type != GamepadType::Generic);
        slider.SetValue(pad.axes[axis]);
    }
    for (int bit = 0; bit < kGamepadButtonCount; ++bit) {
        const ui::CheckBox button = kFirstButton + bit;
        button.Enable(pad.plugged);
        // Only the window's toggles are ticked. If held keys were shown here too, the next
        // ReadControls would take them for clicks and keep them pressed.
        button.SetTicked((pad.window_bits >> bit & 1) != 0);
    }
    ShowGamepadValues();
}

} // namespace

// The keys stand for buttons only while the pad or the picture it plays on is in front.
void PollGamepadKeys()
{
    if (!kWindow.Exists())
        return;
    // Stays 0 when neither window is active, so switching to another program counts as letting go
    // of the keys.
    uint32_t bits = 0;
    if (kWindow.IsActive() || kDisplayWindow.IsActive()) {
        for (const KeyButton& key : kKeyButtons) {
            if (ui::IsKeyDown(key.key))
                bits |= 1u << key.bit;
        }
    }
    GamepadState& pads = g_GamepadState;
    // This runs again and again while the program idles, so an unchanged set of keys leaves the
    // pad and the text alone.
    if (bits == pads.keyboard_bits)
        return;
    pads.keyboard_bits = bits;
    SetGamepadButtons(kFirstUsbPadChannel, PressedBits(kFirstUsbPadChannel));
    // The keys belong to channel 3; with channel 4 on show, the text would not change.
    if (pads.shown_channel == kFirstUsbPadChannel)
        ShowGamepadValues();
}

namespace {

void Start()
{
    RegisterDeviceWindow(kWindow, {.create = Create, .shown = ShowChannel});
    ui::OnEveryTurn(PollGamepadKeys);
}

const ui::Feature kFeature({.start = Start});
// Gives a run on the core freshly reset axes, even if this window was never opened.
const CoreStep kRunStart{CoreMoment::RunStart, ResetUsbGamepadAxes};

} // namespace

// For a hidden window ShowDeviceWindow leads to ShowChannel through the registered shown step; for
// one already up that step is called directly. The handlers above use this as their refresh.
void OpenUsbGamepadWindow()
{
    ResetUsbGamepadAxes();
    if (!kWindow.IsShown())
        ShowDeviceWindow(kWindow, true);
    else
        ShowChannel();
}

void ShowGamepadValues()
{
    // The pads also work without the window, so callers need not check for it.
    if (!kWindow.Exists())
        return;
    const GamepadChannel& pad = ShownPad();
    for (int axis = 0; axis < kGamepadAxisCount; ++axis)
        (kFirstAxisLabel + axis).SetText(std::string(GetGamepadAxisName(axis)) + "  " + std::to_string(pad.axes[axis]));
    // Reads the pad's buttons field and not window_bits, so the new bits must be sent with
    // SetGamepadButtons before this is called.
    kButtonsText.SetText("B = " + std::to_string(pad.buttons));
}

} // namespace host
