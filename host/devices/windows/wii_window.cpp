// The Wii controller window: a Nunchuck or a Classic controller, six sliders and up to fifteen buttons. It edits the
// controller that the host interpreter's WII reads, and hands a run on the core the same controller.
#include "common/text/split.h"
#include "host/devices/models/device_link.h"
#include "host/devices/models/peripherals/game_controllers.h"
#include "host/devices/windows/controller_windows.h"
#include "host/devices/windows/device_window.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/gadgets.h"

namespace host {
namespace {

constexpr ui::Window kWindow{ui::HostWindowId::Wii};
constexpr ui::Label kHelp{kWindow, 342};
// Axis or button n is the first id plus n: six labels from 343, six sliders from 349 and fifteen
// buttons from 355, which ends at 369, just below the two options.
constexpr ui::Label kFirstAxisLabel{kWindow, 343};
constexpr ui::Slider kFirstSlider{kWindow, 349};
constexpr ui::CheckBox kFirstButton{kWindow, 355};
constexpr ui::CheckBox kClassicOption{kWindow, 370};
constexpr ui::CheckBox kNunchuckOption{kWindow, 371};

constexpr int kButtonCount = 15;
// The bit that stands for no button on a Classic controller; its box stays disabled.
constexpr int kClassicNoButtonBit = 7;
constexpr int kNunchuckButtons = 2;

// The controller that a run on the core is given; kind None while its program uses none.

void ShowWiiValues()
{
    // An axis can have a different name on each controller, so the name is looked up again with
    // every value.
    const WiiState& wii = g_WiiState;
    for (int axis = 0; axis < kWiiAxisCount; ++axis)
        (kFirstAxisLabel + axis)
            .SetText(std::string(GetWiiAxisName(wii.kind, axis)) + "  " + std::to_string(wii.values[axis]));
}

// Copies every slider and box into the controller, whichever of them changed, then updates the
// labels. Box n is bit n, so boxes 0 and 3 ticked give 1 + 8 = 9.
void ReadWiiWindowControls()
{
    if (!kWindow.Exists())
        return;
    WiiState& wii = g_WiiState;
    for (int axis = 0; axis < kWiiAxisCount; ++axis)
        wii.values[axis] = (kFirstSlider + axis).Value();
    uint32_t buttons = 0;
    for (int bit = 0; bit < kButtonCount; ++bit) {
        if ((kFirstButton + bit).IsTicked())
            buttons |= 1u << bit;
    }
    SetWiiButtons(buttons);
    ShowWiiValues();
}

// Lays the controls out with placeholder ranges and captions; ShowWiiControls puts in the real
// ones when the window is shown.
void Create()
{
    std::vector<ui::Item> items;
    items.push_back(kHelp.CreateWrapping({}, 2).At(12, 10, 476, 36));
    for (int axis = 0; axis < kWiiAxisCount; ++axis) {
        items.push_back((kFirstAxisLabel + axis).Create().At(12, 56 + 28 * axis, 80, 20));
        items.push_back(
            (kFirstSlider + axis).Create(0, 255, 0).At(97, 52 + 28 * axis, 391, 24).OnChange(ReadWiiWindowControls));
    }
    // Five boxes to a row: bit 7 is in column 2 of row 1, at x = 12 + 192 = 204 and y = 232 + 34 =
    // 266.
    for (int bit = 0; bit < kButtonCount; ++bit) {
        items.push_back((kFirstButton + bit)
                            .Create("-")
                            .At(12 + 96 * (bit % 5), 232 + 34 * (bit / 5), 90, 28)
                            .OnChange(ReadWiiWindowControls));
    }
    // Only an option that has just become ticked switches the controller; one that is cleared does
    // nothing.
    items.push_back(kClassicOption.CreateOption("Plugged in: Classic").At(12, 346, 220, 22).OnChange([] {
        if (kClassicOption.IsTicked())
            ToggleWiiWindow(WiiKind::Classic);
    }));
    items.push_back(kNunchuckOption.CreateOption("Plugged in: Nunchuck").At(250, 346, 220, 22).OnChange([] {
        if (kNunchuckOption.IsTicked())
            ToggleWiiWindow(WiiKind::Nunchuck);
    }));
    CreateDeviceWindow(kWindow, "Quillon - Wii Controller", {500, 376}, ui::Fixed(std::move(items)));
}

// Brings every control in line with the controller.
void ShowWiiControls()
{
    const WiiState& wii = g_WiiState;
    const bool nunchuck = wii.kind == WiiKind::Nunchuck;
    for (int axis = 0; axis < kWiiAxisCount; ++axis) {
        const ui::Slider slider = kFirstSlider + axis;
        // The maximum depends on the controller and the axis, so the range is set before the value
        // that has to fit in it.
        slider.SetRange(0, GetWiiAxisMaximum(wii.kind, axis));
        slider.SetValue(int(wii.values[axis]));
        // A Nunchuck has one axis fewer, so the last slider is disabled for it.
        slider.Enable(!nunchuck || axis < kWiiAxisCount - 1);
    }
    // The names come as one text of words in bit order: word n labels box n, and boxes past the
    // last word show "-".
    const std::vector<std::string> names = common::SplitWords(WiiButtonNames(wii.kind));
    for (int bit = 0; bit < kButtonCount; ++bit) {
        const ui::CheckBox button = kFirstButton + bit;
        button.SetText(bit < int(names.size()) ? names[bit] : "-");
        button.SetTicked((wii.buttons >> bit & 1) != 0);
        // A Nunchuck uses only bits 0 and 1; otherwise all but bit 7 can be clicked.
        button.Enable(nunchuck ? bit < kNunchuckButtons : bit != kClassicNoButtonBit);
    }
    // Any kind other than Nunchuck, None included, is shown as Classic.
    kClassicOption.SetTicked(!nunchuck);
    kNunchuckOption.SetTicked(nunchuck);
    kHelp.SetText(nunchuck ? "Nunchuck: drag the joystick (JX, JY) and tilt (AX, AY, AZ); click C or Z"
                           : "Classic: sticks LX LY (0-252) RX RY, triggers L R (0-248); click a button to press it, "
                             "again to let go");
    ShowWiiValues();
}

void Start()
{
    RegisterDeviceWindow(kWindow, {.create = Create, .shown = ShowWiiControls});
}

const ui::Feature kFeature({.start = Start});

} // namespace

void OpenWiiWindow()
{
    ShowDeviceWindow(kWindow, true);
}

// Switches to the given controller and shows the window; it never unplugs or hides anything. If
// that kind is already plugged in, neither the controller nor the link is touched. The new kind is
// set before the link is told to follow it.
void ToggleWiiWindow(WiiKind kind)
{
    if (g_WiiState.kind != kind) {
        SetWiiKind(kind);
        CurrentDeviceLink().FollowWiiKind();
    }
    OpenWiiWindow();
}

} // namespace host
