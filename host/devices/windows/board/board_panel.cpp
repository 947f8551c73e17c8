/*
 * Draws the board's picture with a label for each pin, keeps both in step with the running
 * program, and lets the mouse work inputs, sliders and LED colours. LayoutBoardPanel starts a
 * fresh g_view with a docked or floating scale; DrawBoardPanel then lays out the labels, sizes the
 * scroll bars from their reach and asks for a repaint. Painting and hit testing both take the
 * picture's place from PictureOrigin, so they agree after a scroll or resize. FollowPins watches
 * the pin revision and the run, and redraws at a limited pace.
 */
#include "host/devices/windows/board/board_panel.h"

#include "common/text/split.h"
#include "host/devices/models/core_link.h"
#include "host/devices/models/pin_texts.h"
#include "host/devices/models/pins.h"
#include "host/devices/windows/board/board_art.h"
#include "host/devices/windows/board/pin_labels.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/engine.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/hardware/pins/pin_inputs.h"
#include "host/toolkit/desktop.h"
#include "host/toolkit/dialogs.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/main_gadgets.h"
#include "host/toolkit/menus.h"
#include "platform/clock.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace host {
namespace {

using ui::EventType;

constexpr ui::ScrollBar kVerticalBar{ui::HostWindowId::Main, 555};
constexpr ui::ScrollBar kHorizontalBar{ui::HostWindowId::Main, 558};
constexpr ui::Window kZeduWindow{ui::HostWindowId::Zedu};

constexpr double kDockedScale = 0.9;
constexpr double kSmallestDockedScale = 0.6; // its labels still legible
// The 193 units of the picture plus 135 on either side for labels; a floating panel 926 pixels
// wide therefore allows a scale of 2.
constexpr double kWidthWithLabels = 463; // in picture units
constexpr int kEdgeGap = 5;
constexpr int kBarThickness = 15;
// Both sides of a docked panel must exceed this before a scroll bar may appear.
constexpr int kSmallestScrollingPanel = 40;
constexpr int kWheelStep = 40;
constexpr int64_t kHoverDelayMs = 1000;
constexpr int64_t kRefreshIntervalMs = 30;

struct View {
    bool docked = true;
    double scale = kDockedScale;
    std::vector<PinLabel> labels;

    // How far the picture and its labels reach, from the picture's left edge. While pins are in use this only grows,
    // so that the picture does not shake as a reading changes.
    int left = 0;
    int right = 0;

    int PictureWidth() const { return int(kBoardWidth * scale); }
    int PictureHeight() const { return int(std::lround(GetBoardGeometry().height * scale)); }
};

struct Hover {
    // An index into g_view.labels. It still means the same pin after a new layout of the same
    // board, because labels are made in a fixed order whatever the pins' modes.
    std::optional<size_t> label;
    ui::Point mouse;
    // When the mouse came to this label, not when it last moved, so small movements do not put off
    // the tip.
    int64_t since = 0;
    bool is_tip_shown = false;
};

View g_view;
Hover g_hover;
// The GPIO whose slider follows the mouse, or -1 while none is dragged. While it is set no hover
// tip appears.
int g_SliderDragPin = -1;
bool g_PinHoverTips = false;

// ---- Layout

void LayOutLabels()
{
    g_view.labels = LayOutPinLabels(g_view.scale);
    const bool any_in_use =
        std::ranges::any_of(g_PinState, [](const PinState& pin) { return pin.mode != PinMode::Off; });
    // Starting again from the bare picture lets the reach shrink. A floating picture does so at
    // each layout, a docked one once all pins are off.
    if (!any_in_use || !g_view.docked) {
        g_view.left = 0;
        g_view.right = g_view.PictureWidth();
    }
    for (const PinLabel& label : g_view.labels) {
        g_view.left = std::min(g_view.left, label.text_box.x - kEdgeGap);
        g_view.right = std::max(g_view.right, label.text_box.Right() + kEdgeGap);
    }
}

void PlaceScrollBars(ui::Size panel)
{
    const ui::Size needed{g_view.right - g_view.left, g_view.PictureHeight() + 2 * kEdgeGap};
    const bool can_scroll = g_view.docked && std::min(panel.width, panel.height) > kSmallestScrollingPanel;
    // Each bar takes room from the other direction. In a panel of 300 by 400 with 310 by 390
    // needed, the width calls for a horizontal bar, which leaves 385 of height, so a vertical bar
    // is needed too and 285 by 385 stays visible.
    const bool vertical = can_scroll && needed.height > panel.height - (needed.width > panel.width ? kBarThickness : 0);
    const bool horizontal = can_scroll && needed.width > panel.width - (vertical ? kBarThickness : 0);
    const ui::Size seen{panel.width - (vertical ? kBarThickness : 0), panel.height - (horizontal ? kBarThickness : 0)};

    kBoardCanvas.Place({0, 0, seen.width, seen.height});
    kVerticalBar.Place({seen.width, 0, kBarThickness, seen.height});
    kVerticalBar.SetExtent(vertical ? needed.height : 0, seen.height);
    kVerticalBar.Show(vertical);

    // Read before SetExtent changes it. A bar that has just come into use starts in the middle,
    // while one already in use keeps the user's position.
    const bool was_horizontal = kHorizontalBar.Maximum() > 0;
    kHorizontalBar.Place({0, seen.height, seen.width, kBarThickness});
    kHorizontalBar.SetExtent(horizontal ? needed.width : 0, seen.width);
    kHorizontalBar.Show(horizontal);
    if (!was_horizontal)
        kHorizontalBar.SetValue(kHorizontalBar.Maximum() / 2);
}

// The picture stands in the middle unless its labels need it elsewhere.
ui::Point PictureOrigin()
{
    const ui::Rect canvas = kBoardCanvas.Bounds();
    const int centred_x = (canvas.width - g_view.PictureWidth()) / 2;
    // With a bar, value 0 puts the outermost left label at the canvas edge. Without one, the
    // centred place is moved left until the right labels fit, then right until the left ones do,
    // so the left side wins if both cannot fit. For a canvas of 400, a picture of 173, left -150
    // and right 280, the centre gives 113 and the left labels push it to 150.
    return {kHorizontalBar.Maximum() > 0 ? -g_view.left - kHorizontalBar.Value()
                                         : std::max(std::min(centred_x, canvas.width - g_view.right), -g_view.left),
            kVerticalBar.Maximum() > 0 ? kEdgeGap - kVerticalBar.Value()
                                       : (canvas.height - g_view.PictureHeight()) / 2};
}

void WidenZeduWindow(int panel_width)
{
    // The picture is centred, so the longer overhang counts on both sides. A picture 200 wide with
    // left -120 and right 310 overhangs by 120 and 110, and wants 440. The window is widened here
    // but not narrowed.
    const int overhang = std::max(-g_view.left, g_view.right - g_view.PictureWidth());
    const int wanted = std::min(g_view.PictureWidth() + 2 * overhang, ui::Monitors().front().width - 40);
    if (wanted > panel_width)
        kZeduWindow.Resize({wanted + 8, kZeduWindow.Bounds().height});
}

// ---- Drawing

void DrawPinHoverTip(ui::Painter& painter, const PinLabel& label)
{
    const std::vector<std::string> lines =
        common::SplitLines(label.gp >= 0 ? BuildPinHoverText(label.gp) : BuildHeaderPinHoverText(label.supply_pin));
    painter.SetFont(ui::InterfaceFont());
    ui::Rect box{g_hover.mouse.x + 16, g_hover.mouse.y + 18, 0, int(lines.size()) * painter.TextHeight() + 8};
    for (const std::string& line : lines)
        box.width = std::max(box.width, painter.TextWidth(line) + 12);
    // A tip that would cross the right edge moves to the other side of the pointer, and one that
    // would cross the bottom moves up. The final limit of 0 keeps its first line visible on a
    // canvas too small for it.
    if (box.Right() > painter.Width())
        box.x = std::max(g_hover.mouse.x - box.width - 8, 0);
    box.y = std::max(std::min(box.y, painter.Height() - box.height - 2), 0);

    painter.FillRect({box.x + 2, box.y + 2, box.width, box.height}, {0, 0, 0, 50}, 3);
    painter.FillRect(box, {255, 255, 225}, 3);
    painter.OutlineRect(box, {110, 110, 110}, 1, 3);
    for (int row = 0; const std::string& line : lines) {
        painter.Text({box.x + 6, box.y + 4 + row * painter.TextHeight()}, line,
                     row == 0 ? ui::Colour{0, 40, 120} : ui::Colour{20, 20, 20});
        ++row;
    }
}

void Paint(ui::Painter& painter)
{
    painter.Clear({250, 250, 250});
    painter.Transformed(PictureOrigin(), g_view.scale, 0, [&] { DrawBoardArt(painter); });
    // The label boxes are already in screen units, so they are only moved here. The scale is
    // passed on for the font.
    painter.Transformed(PictureOrigin(), 1, 0, [&] { DrawPinLabels(painter, g_view.labels, g_view.scale); });
    // An empty optional compares below any number, so the size test does not prove that a label is
    // set. That rests on UpdateHoverTip, which turns the tip on only over a label.
    if (g_hover.is_tip_shown && g_hover.label < g_view.labels.size())
        DrawPinHoverTip(painter, g_view.labels[*g_hover.label]);
}

void ShowPinsInUse()
{
    std::vector<ui::ListRow> rows;
    for (int gp = 0; gp < kGpPinCount; ++gp) {
        if (g_PinState[gp].mode != PinMode::Off)
            rows.push_back({GpName(gp), GetPinPlaceText(gp), GetPinUseText(gp), GetPinValueText(gp)});
    }
    ui::kPinsList.SetRows(rows);
}

// A program may change pins millions of times a second; the views follow at their own pace.
void FollowPins()
{
    static PollTimer timer(kRefreshIntervalMs);
    // The revision starts at the largest uint64_t, so the first due call normally finds a
    // difference and fills the views.
    static std::pair<uint64_t, bool> shown{-1, false};
    // The run's activity counts as well as the pins, because the onboard LED's label goes dark
    // when a run ends without any pin changing.
    const std::pair current{g_PinRevision, CurrentRun().IsActive()};
    // A change that comes too early is not recorded in shown, so it stays pending and a later call
    // picks it up.
    if (current == shown || !timer.IsDue())
        return;
    shown = current;
    ShowPinsInUse();
    DrawBoardPanel();
}

// ---- The mouse

std::optional<size_t> LabelAt(ui::Point mouse)
{
    const ui::Point origin = PictureOrigin();
    for (size_t index = 0; index < g_view.labels.size(); ++index) {
        // Label areas are measured from the picture's corner, so the origin is taken off the mouse
        // position first. Where areas overlap, the earlier label wins.
        if (g_view.labels[index].area.Contains({mouse.x - origin.x, mouse.y - origin.y}))
            return index;
    }
    return std::nullopt;
}

// Gives -1 both where there is no label and over a supply pin, so callers must test for it before
// indexing g_PinState.
int PinAt(ui::Point mouse)
{
    const std::optional<size_t> label = LabelAt(mouse);
    return label ? g_view.labels[*label].gp : -1;
}

void ApplyAnalogSourceToPin(int gp, int x)
{
    const ui::Rect slider = GetPinIndicatorBounds(gp);
    // Checked at each movement, since the program can change the pin's mode in the middle of a
    // drag. The width test also prevents a division by zero when the pin has no label.
    if (!g_PinState[gp].HasSlider() || slider.width == 0)
        return;
    // Positions beyond either end count as that end, so a drag may leave the slider. The middle
    // gives half of kSupplyVolts, and the result is rounded to hundredths of a volt.
    const double fraction = std::clamp(double(x - slider.x) / slider.width, 0.0, 1.0);
    g_PinState[gp].volts = std::round(fraction * kSupplyVolts * 100) / 100;
    UpdatePinDisplay();
}

void UpdateHoverTip()
{
    // The tick brings the tip up once the mouse has rested long enough, and OnMouseMove takes it
    // down on leaving the label. A redraw is asked for only when the answer changes.
    const bool is_due = g_PinHoverTips && g_hover.label && g_SliderDragPin < 0 &&
                        platform::ElapsedMilliseconds() - g_hover.since >= kHoverDelayMs;
    if (std::exchange(g_hover.is_tip_shown, is_due) != is_due)
        kBoardCanvas.Redraw();
}

void OnMouseMove(const ui::Event& event)
{
    // This also handles MouseLeave, which counts as being over no label and so ends the hover.
    const std::optional<size_t> label = event.type == EventType::MouseLeave ? std::nullopt : LabelAt(event.position);
    if (std::exchange(g_hover.label, label) != label)
        g_hover.since = platform::ElapsedMilliseconds();
    g_hover.mouse = event.position;
    if (g_hover.is_tip_shown)
        kBoardCanvas.Redraw();
    UpdateHoverTip();

    const int gp = label ? g_view.labels[*label].gp : -1;
    const bool can_work = gp >= 0 && (g_PinState[gp].HasSlider() || g_PinState[gp].mode == PinMode::DigitalIn);
    kBoardCanvas.SetCursor(can_work ? ui::Cursor::Hand : ui::Cursor::Arrow);
    // The button must still be down, so a drag pin left over from a release that went unnoticed
    // moves nothing.
    if (g_SliderDragPin >= 0 && event.left_button)
        ApplyAnalogSourceToPin(g_SliderDragPin, event.position.x);
}

void OnLeftDown(const ui::Event& event)
{
    const int gp = PinAt(event.position);
    if (gp >= 0 && g_PinState[gp].mode == PinMode::DigitalIn) {
        TogglePinInput(gp);
    } else if (gp >= 0 && g_PinState[gp].HasSlider()) {
        // Pressing the label's text arms the drag without changing the voltage; pressing the
        // slider itself also moves it there at once.
        g_SliderDragPin = gp;
        if (GetPinIndicatorBounds(gp).Contains(event.position))
            ApplyAnalogSourceToPin(gp, event.position.x);
    }
}

void OnPinLedColourClick(const ui::Event& event)
{
    const int gp = PinAt(event.position);
    // The test for -1 comes before the index, and a place without a GPIO is then turned away like
    // a pin that is off.
    const PinMode mode = gp < 0 ? PinMode::Off : g_PinState[gp].mode;
    if (mode != PinMode::DigitalOut && mode != PinMode::DigitalIn && mode != PinMode::Pwm)
        return;
    if (const std::optional<ui::Colour> colour = ui::AskColour(PinLedColour(gp))) {
        g_PinColours[gp] = colour;
        DrawBoardPanel();
        SetStatusText(GpName(gp) + " LED colour changed (Options > Reset Pin Colours to undo)");
    }
}

void OnWheel(const ui::Event& event)
{
    // Multiplying before dividing keeps parts of a notch: half a notch still scrolls 20 pixels.
    kVerticalBar.SetValue(kVerticalBar.Value() - event.wheel * kWheelStep / ui::kWheelNotch);
    kBoardCanvas.Redraw();
}

// ---- The feature

void ResetPinColours()
{
    g_PinColours = {};
    DrawBoardPanel();
    SetStatusText("Pin LED colours set back to the defaults");
}

void BindSettings(ui::Settings& settings)
{
    settings.Group("Options").Bind("PinHoverTips", g_PinHoverTips).Bind("UnusedPinNames", g_ShowUnusedPinNames);
    ui::SettingsGroup group = settings.Group("PinColours");
    for (int gp = 0; gp < kGpPinCount; ++gp) {
        // The same code reads and writes the settings. -1 marks a pin without its own colour; such
        // a pin is bound when reading, as a colour may be stored for it, but skipped when writing.
        int packed = g_PinColours[gp] ? g_PinColours[gp]->Bgr() : -1;
        if (packed >= 0 || settings.IsReading())
            group.Bind(GpName(gp), packed, 0, ui::kWhite.Bgr());
        if (packed >= 0)
            g_PinColours[gp] = ui::Colour::FromBgr(packed);
    }
}

void Start()
{
    ui::OnToggle(ui::Command::PinHoverTips, g_PinHoverTips, UpdateHoverTip);
    ui::OnToggle(ui::Command::UnusedPinNames, g_ShowUnusedPinNames, DrawBoardPanel);
    ui::OnCommand(ui::Command::ResetPinColours, ResetPinColours);
    ui::OnTick(ui::FastTick::PinHoverTip, UpdateHoverTip);
    // The tick serves statements that wait inside themselves, while the main loop makes no turns.
    ui::OnTick(ui::FastTick::PinViews, FollowPins);
    ui::OnEveryTurn(FollowPins);
}

const ui::Feature kFeature({.settings = BindSettings, .start = Start, .ready = ResetPinStates});

} // namespace

ui::Item CreateBoardPanel()
{
    const auto redraw = [] { kBoardCanvas.Redraw(); };
    return kBoardPanel.Create(ui::Fixed({
        kBoardCanvas.Create(Paint)
            .On(EventType::MouseMove, OnMouseMove)
            .On(EventType::MouseLeave, OnMouseMove)
            .On(EventType::LeftDown, OnLeftDown)
            .On(EventType::LeftUp, [] { g_SliderDragPin = -1; })
            .On(EventType::RightClick, OnPinLedColourClick)
            .On(EventType::Wheel, OnWheel),
        kVerticalBar.Create(ui::Orientation::Vertical).OnChange(redraw),
        kHorizontalBar.Create(ui::Orientation::Horizontal).OnChange(redraw),
    }));
}

namespace {

// A docked board keeps its scale until its panel shows less than half of the picture; below that the picture shrinks
// with the panel, down to where its labels stay legible, so that a low window still shows most of the board.
double DockedScale(int panel_height)
{
    // If DockedBoardHeight() were 500, half would be 250: a panel of 250 or more keeps 0.9, one of
    // 200 gets 0.72, and one of 150 would get 0.54 but is held at 0.6.
    const double half_picture = DockedBoardHeight() / 2.0;
    return std::clamp(kDockedScale * panel_height / half_picture, kSmallestDockedScale, kDockedScale);
}

} // namespace

void LayoutBoardPanel(bool docked)
{
    const ui::Rect panel = kBoardPanel.Bounds();
    const double fitting =
        std::min(panel.width / kWidthWithLabels, (panel.height - 2 * kEdgeGap) / GetBoardGeometry().height);
    // Replacing the whole view also drops the old labels and their reach, which belong to the
    // former scale. The floor of 0.1 keeps the scale positive when the panel is lower than its two
    // edge gaps.
    g_view = {.docked = docked, .scale = docked ? DockedScale(panel.height) : std::max(fitting, 0.1)};
    DrawBoardPanel();
}

int DockedBoardHeight()
{
    // Room for the picture at full docked scale, a gap above and below, and a horizontal bar.
    return int(std::lround(GetBoardGeometry().height * kDockedScale)) + 2 * kEdgeGap + kBarThickness;
}

int FloatingBoardHeight()
{
    return int(std::lround(GetBoardGeometry().height * 544 / 459));
}

void DrawBoardPanel()
{
    const ui::Rect panel = kBoardPanel.Bounds();
    // The order matters: the labels give the reach that the scroll bars are sized from, and
    // placing the bars also sizes the canvas that PictureOrigin measures.
    LayOutLabels();
    PlaceScrollBars({panel.width, panel.height});
    kBoardCanvas.Redraw();
    if (!g_view.docked)
        WidenZeduWindow(panel.width);
}

ui::Rect GetPinIndicatorBounds(int gp)
{
    const auto label = std::ranges::find(g_view.labels, gp, &PinLabel::gp);
    // A GPIO without a label gives an empty rectangle, whose width of 0 ApplyAnalogSourceToPin
    // tests for.
    if (label == g_view.labels.end())
        return {};
    const ui::Rect box = label->indicator_box;
    return {box.x + PictureOrigin().x, box.y + PictureOrigin().y, box.width, box.height};
}

} // namespace host
