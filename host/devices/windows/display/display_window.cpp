// The Display window: the simulated screen, the panel it stands for, several panels on chip-select pins, and the
// mouse as the touch screen. It repaints from the 60 ms tick, and whenever it is shown.
#include "host/devices/models/board_options.h"
#include "host/devices/models/core_link.h"
#include "host/devices/models/device_link.h"
#include "host/devices/models/display/display.h"
#include "host/devices/models/display/display_view.h"
#include "host/devices/models/display/panel_images.h"
#include "host/devices/models/display/pointer.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/pin_texts.h"
#include "host/devices/windows/device_window.h"
#include "host/devices/windows/frontend.h"
#include "host/toolkit/desktop.h"
#include "host/toolkit/feature.h"
#include "platform/clock.h"

#include <algorithm>
#include <string>
#include <utility>

namespace host {
namespace {

constexpr ui::Window kDisplayWindow{ui::HostWindowId::Display};
constexpr ui::Combo kPanelList{kDisplayWindow, 289};
constexpr ui::Combo kOrientationList{kDisplayWindow, 290};
constexpr ui::Label kStatus{kDisplayWindow, 291};
constexpr ui::Image kPicture{kDisplayWindow, 292};
constexpr ui::Combo kBacklightList{kDisplayWindow, 450};
constexpr ui::TextField kCsPinsField{kDisplayWindow, 452};
constexpr ui::Button kSetCsPins{kDisplayWindow, 453};

constexpr std::string_view kOrientations[] = {"LANDSCAPE", "PORTRAIT", "RLANDSCAPE", "RPORTRAIT"};
constexpr std::string_view kNoChoice = "(none)";
// The list offers GP0 to GP29 after "(none)", so a pin's entry is its number plus one.
constexpr int kBacklightPins = 30;

constexpr ui::Size kEmptyWindow = {560, 64};
// The top controls reach to x = 516 + 40 = 556, so a narrower window would cut them off however
// small the panel is.
constexpr int kNarrowestWindow = 560;
constexpr int kPictureTop = 62;
// Both sides together; each gets 8.
constexpr int kSideMargins = 16;
constexpr int kPanelBelowPicture = 8;  // one panel: the window's height beyond the picture's top
constexpr int kStripBelowPicture = 26; // several: also the labels' row
constexpr int64_t kTouchPollMs = 15;

constexpr std::string_view kCsPinsTip =
    "Several panels on one SPI bus: each panel's CS pin, e.g. GP20, GP21. The program picks a panel with PIN(GP20) = "
    "0. A T marks the panel with the touch controller, e.g. GP20, GP21T (none: the first). An M marks the panel the "
    "USB mouse moves over, e.g. GP20M, GP21T (none: the touch panel). Empty: one panel";
constexpr std::string_view kBacklightTip = "The panel's backlight (BL) pin: OPTION LCDPANEL's last pin. (none): "
                                           "BACKLIGHT says \"Backlight not set up\", as on a Zedu";

// What the lists and the status show, so that they are touched only when that changes.
struct Shown {
    // Differs from an empty panel name, so that the first comparison sets the list even when no
    // panel is chosen.
    std::string panel = "?";
    std::string orientation;
    std::string status;
    // Differs from kNoPin as well, for the same reason: a fresh Shown must count "no pin" as a
    // change.
    int backlight_pin = kNoPin - 1;
    ui::Size window;
};

Shown g_shown;
int64_t g_next_touch_poll = 0;

std::vector<std::string> PanelEntries()
{
    std::vector<std::string> entries = {std::string(kNoChoice)};
    for (const PanelType& type : PanelTypes())
        entries.emplace_back(type.name);
    return entries;
}

std::vector<std::string> BacklightEntries()
{
    std::vector<std::string> entries = {std::string(kNoChoice)};
    for (int gp = 0; gp < kBacklightPins; ++gp)
        entries.push_back(GpName(gp));
    return entries;
}

// Gives -1 when the text is not among the entries. FollowDisplayState turns that into "(none)" for
// a panel, but leaves the orientation list as it is.
template <typename Range>
int IndexOf(const Range& entries, std::string_view text)
{
    const auto found = std::ranges::find(entries, text);
    return found == std::end(entries) ? -1 : static_cast<int>(found - std::begin(entries));
}

// A statement or the core may have chosen another panel meanwhile.
void FollowDisplayState()
{
    const DisplayState& display = g_DisplayState;
    if (display.PanelName != g_shown.panel) {
        g_shown.panel = display.PanelName;
        kPanelList.Select(std::max(IndexOf(kPanelList.Entries(), display.PanelName), 0));
    }
    if (display.Orientation != g_shown.orientation) {
        g_shown.orientation = display.Orientation;
        const int index = IndexOf(kOrientations, display.Orientation);
        if (index >= 0)
            kOrientationList.Select(index);
    }
    if (g_BoardOptions.lcd_backlight_pin != g_shown.backlight_pin) {
        g_shown.backlight_pin = g_BoardOptions.lcd_backlight_pin;
        // Pin 5 is entry 6, and -1 is entry 0, "(none)". The clamp keeps a pin beyond the list at
        // its last entry.
        kBacklightList.Select(std::clamp(g_shown.backlight_pin + 1, 0, kBacklightPins));
    }
    if (std::string status = DisplayStatusText(); status != g_shown.status) {
        g_shown.status = std::move(status);
        kStatus.SetText(g_shown.status);
    }
}

// Compares with the last size asked for and not with the window itself, so an unchanged picture
// causes no resize. Clearing g_shown makes the next call resize again.
void SizeWindow(ui::Size size)
{
    if (size == g_shown.window)
        return;
    g_shown.window = size;
    kDisplayWindow.Resize(size);
}

void PutPicture(const Picture& picture, ui::Size size, int left)
{
    kPicture.SetPixels({picture.Pixels(), {picture.Width(), picture.Height()}}, size);
    kPicture.Place({left, kPictureTop, size.width, size.height});
    kPicture.Show();
}

// The window never gets narrower than its controls, and the picture is centred in it. A 320 x 240
// view at zoom 1 gets a window of 560 x 310 with the picture at x = 120; at zoom 2 it gets 656 x
// 550 with the picture at x = 8.
void ShowOnePanel()
{
    const Picture view = BuildPanelView();
    // Without a view, the picture and the window size stay as they were.
    if (!view.Exists())
        return;
    const int zoom = g_DisplayState.Zoom;
    const ui::Size size = {view.Width() * zoom, view.Height() * zoom};
    const int width = std::max(size.width + kSideMargins, kNarrowestWindow);
    SizeWindow({width, kPictureTop + size.height + kPanelBelowPicture});
    PutPicture(view, size, (width - size.width) / 2);
}

// The strip's own size is used without the zoom, unlike in ShowOnePanel. The window's height comes
// from one panel: 240 rows at zoom 1 make 62 + 240 + 26 = 328.
void DrawPanelStrip()
{
    // Must come before the zoom is read for the height, since the strip may lower it.
    const Picture strip = BuildPanelStrip();
    const ui::Size size = {strip.Width(), strip.Height()};
    SizeWindow({std::max(size.width + kSideMargins, kNarrowestWindow),
                kPictureTop + g_DisplayState.Height * g_DisplayState.Zoom + kStripBelowPicture});
    PutPicture(strip, size, kSideMargins / 2);
}

// Picks one of three views: no display hides the picture and shrinks the window to its controls, a
// list of panels draws the strip, and otherwise the single panel is drawn.
void ShowPicture()
{
    if (g_DisplayState.Width == 0 || !PictureOf(Surface::Display).Exists()) {
        kPicture.Show(false);
        SizeWindow(kEmptyWindow);
    } else if (!g_PanelImages.panels.empty()) {
        // The display's content has to reach the panels before the strip is built from them.
        CopyDisplayToActivePanels();
        DrawPanelStrip();
    } else {
        ShowOnePanel();
    }
}

// The lists and the status follow the picture, since the strip may lower the zoom.
void TickDisplayRefresh()
{
    // Comes before the visibility test, so merging goes on while the window is hidden.
    ServiceFramebufferMerge(platform::ElapsedMilliseconds());
    if (!kDisplayWindow.IsShown())
        return;
    // The flag is cleared before the drawing, so a request that arrives during it is kept for the
    // next tick. While the window is hidden this line is not reached, and the request waits.
    if (std::exchange(g_DisplayState.RefreshNeeded, false))
        ShowPicture();
    FollowDisplayState();
}

// Forgets what was shown and asks for a repaint, so that the size, lists, status and picture are
// all set again at once instead of at the next tick. The window has to be visible by now, or the
// tick returns early.
void ShowDisplay()
{
    g_DisplayState.RefreshNeeded = true;
    g_shown = {};
    TickDisplayRefresh();
}

// The pen is down while the left button is held over the picture in the active window; no value
// means that it is up.
std::optional<DisplayPoint> TouchedPoint()
{
    const DisplayState& display = g_DisplayState;
    if (display.Width == 0 || !kDisplayWindow.IsShown() || !kDisplayWindow.IsActive() || !kPicture.IsShown() ||
        !ui::IsMouseButtonDown(ui::MouseButton::Left))
        return std::nullopt;
    const ui::Rect picture = kPicture.ScreenBounds();
    const ui::Point mouse = ui::MousePosition();
    int dx = mouse.x - picture.x;
    int dy = mouse.y - picture.y;
    if (dx < 0 || dy < 0 || dx >= picture.width || dy >= picture.height || !MapDisplayPointToTouchPanel(dx, dy))
        return std::nullopt;
    const int zoom = std::max(display.Zoom, 1);
    // A point past the last pixel counts as no touch, whereas MousePoint moves it to the edge. On
    // a display 320 wide at zoom 2, an offset of 641 gives 320: no touch here, column 319 there.
    if (dx / zoom >= display.Width || dy / zoom >= display.Height)
        return std::nullopt;
    return DisplayPoint{dx / zoom, dy / zoom};
}

// The mouse over the picture, in display pixels of the mouse's panel; nothing while it is elsewhere.
std::optional<DisplayPoint> MousePoint()
{
    // The window need not be active for the position to count; MouseButtons makes that demand for
    // the buttons.
    const DisplayState& display = g_DisplayState;
    if (display.Width == 0 || !kDisplayWindow.IsShown() || !kPicture.IsShown() || display.Zoom < 1)
        return std::nullopt;
    const ui::Rect picture = kPicture.ScreenBounds();
    const ui::Point mouse = ui::MousePosition();
    int dx = mouse.x - picture.x;
    int dy = mouse.y - picture.y;
    if (dx < 0 || dy < 0 || dx >= picture.width || dy >= picture.height || !MapDisplayPointToPanel(dx, dy))
        return std::nullopt;
    return DisplayPoint{std::min(dx / display.Zoom, display.Width - 1),
                        std::min(dy / display.Zoom, display.Height - 1)};
}

// The buttons count only while the Display window is the active one.
int MouseButtons()
{
    if (!kDisplayWindow.IsShown() || !kDisplayWindow.IsActive())
        return 0;
    return (ui::IsMouseButtonDown(ui::MouseButton::Left) ? kLeftMouseButton : 0) |
           (ui::IsMouseButtonDown(ui::MouseButton::Right) ? kRightMouseButton : 0) |
           (ui::IsMouseButtonDown(ui::MouseButton::Middle) ? kMiddleMouseButton : 0);
}

// The touch and mouse panels are indices into the list, so the empty list has to be dealt with
// first.
std::string PanelsStatus()
{
    const PanelImages& panels = g_PanelImages;
    if (panels.panels.empty())
        return "One panel";
    return std::to_string(panels.panels.size()) +
           " panels on one SPI bus: PIN(CS) = 0 picks a panel, 1 lets it go. The touch is on GP" +
           std::to_string(panels.panels[panels.touch_panel].cs_pin) + "'s panel, the USB mouse on GP" +
           std::to_string(panels.panels[panels.mouse_panel].cs_pin) + "'s";
}

// SetPanelCsPins answers with the reason for a refusal, or with an empty text when it takes the
// pins. Refused text stops here, so the saved option keeps its earlier value and the device link
// is not told.
void OnLcdPanelCsPinsDialog(std::string_view text)
{
    if (const std::string refusal = SetPanelCsPins(text); !refusal.empty()) {
        ShowMessageDialog("Quillon - Display", refusal);
        return;
    }
    g_BoardOptions.lcd_cs_pins = text;
    CurrentDeviceLink().FollowPanelCsPins();
    SetStatusText(PanelsStatus());
}

// Serves both lists, so a change of either sets the panel up again with the other's current
// choice. Entry 0 and no selection both pass an empty panel name, and a missing orientation counts
// as LANDSCAPE.
void ChoosePanel()
{
    const int panel = kPanelList.Selected();
    const int orientation = std::max(kOrientationList.Selected(), 0);
    SetupDisplayPanel(panel > 0 ? kPanelList.Text() : "", kOrientations[orientation]);
    TickDisplayRefresh();
}

void ChooseBacklightPin()
{
    // No selection counts as "(none)", which keeps the lookup in BacklightEntries below within its
    // range. Entry 21 stores pin 20, and entry 0 stores -1.
    const int entry = std::max(kBacklightList.Selected(), 0);
    g_BoardOptions.lcd_backlight_pin = entry - 1;
    SetStatusText("Display: backlight pin " + BacklightEntries()[entry] +
                  " (the firmware core gets it at the next Run)");
}

void Create()
{
    using ui::Caption;
    CreateDeviceWindow(
        kDisplayWindow, "Quillon - Display", kEmptyWindow,
        ui::Fixed({
            Caption("Panel").At(8, 12, 40, 18),
            kPanelList.Create(PanelEntries()).At(50, 8, 130, 24).OnChange(ChoosePanel),
            kOrientationList.Create({std::begin(kOrientations), std::end(kOrientations)})
                .At(186, 8, 110, 24)
                .OnChange(ChoosePanel),
            Caption("Panels' CS pins").At(304, 12, 104, 18),
            kCsPinsField.Create(g_BoardOptions.lcd_cs_pins).At(412, 9, 100, 22).Tip(kCsPinsTip),
            kSetCsPins.Create("Set").At(516, 8, 40, 24).OnClick([] { OnLcdPanelCsPinsDialog(kCsPinsField.Text()); }),
            kStatus.Create().At(8, 38, 380, 18),
            Caption("Backlight").At(392, 38, 70, 18),
            kBacklightList.Create(BacklightEntries())
                .At(466, 34, 90, 24)
                .Tip(kBacklightTip)
                .OnChange(ChooseBacklightPin),
            kPicture.Create().At(8, kPictureTop, 0, 0),
        }));
    // The new controls show nothing of what g_shown remembers, so it is forgotten and the next
    // FollowDisplayState fills them in.
    g_shown = {};
}

void Start()
{
    RegisterDeviceWindow(kDisplayWindow, {.create = Create, .shown = ShowDisplay});
    ui::OnTick(ui::FastTick::Display, TickDisplayRefresh);
    ui::OnTick(ui::FastTick::DisplayTouch, PollDisplayTouch);
}

// The saved panels come first, so that the saved panel is set up among them.
void Ready()
{
    // Refused pins bring up no dialog here: the status text is left alone and the panel is set up
    // all the same.
    if (!g_BoardOptions.lcd_cs_pins.empty() && SetPanelCsPins(g_BoardOptions.lcd_cs_pins).empty())
        SetStatusText(PanelsStatus());
    SetupDisplayPanel(g_BoardOptions.lcd_panel, g_BoardOptions.lcd_orientation);
}

const ui::Feature kFeature({.start = Start, .ready = Ready});
// The core's touch controller answers from the same pen, which the bridge passes on.
const CoreStep kPollTouch{CorePoll::Touch, PollDisplayTouch};

} // namespace

// Called from the fast tick and from the core's touch step, which share one deadline, so that
// together they sample the mouse at most once in 15 ms. After a poll at 100, a call at 107 returns
// at once and one at 116 polls and sets the next for 131.
void PollDisplayTouch()
{
    const int64_t now = platform::ElapsedMilliseconds();
    if (now < g_next_touch_poll)
        return;
    g_next_touch_poll = now + kTouchPollMs;
    // Passed on even when there is no point, so that letting go of the button or leaving the
    // picture lifts the pen.
    UpdateTouch(TouchedPoint());
    UpdateMouse(MousePoint(), MouseButtons());
}

} // namespace host
