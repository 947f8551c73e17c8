// The Servos window: every pin that SERVO drives, as a half dial with its arm, the angle, the pulse and the position.
// It grows to a grid of up to four dials a row.
#include "host/devices/models/number_text.h"
#include "host/devices/models/pins.h"
#include "host/devices/windows/device_window.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/gadgets.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace host {
namespace {

// Draws the servo pins from g_PinState, redrawing only when something in a text key has changed.
// On each servo tick RefreshServosWindow builds the key and compares it with g_drawn_key; if they
// differ, DrawServoPanel fits canvas and window to the number of dials and asks for a repaint.
// PaintPanel then reads the pins afresh, so no drawing data is kept between the two steps.
constexpr ui::Window kWindow{ui::HostWindowId::Servos};
constexpr ui::Canvas kCanvas{kWindow, 73};

constexpr int kCellWidth = 300;
constexpr int kCellHeight = 190;
constexpr int kMostColumns = 4;
constexpr int kTopBar = 28;    // the Always On Top box above the dials
constexpr int kTextInset = 12; // of the box and the hint, from the window's left edge
constexpr ui::Size kEmptySize = {530, 88};
// 0.62 of 190 rounds to 118 pixels. A dial of radius 95 then leaves 23 pixels above it and 72
// below the hub for the two lines of text.
constexpr double kHubHeight = 0.62; // of a cell, from its top
// The smaller of 120 (from the width) and 95 (from the height), so 95.
constexpr int kRadius = std::min(kCellWidth * 4 / 10, kCellHeight / 2);

constexpr ui::Colour kBackground = ui::Colour::FromRgb(0xFAFAFA);
constexpr ui::Colour kHint = ui::Colour::FromRgb(0x5A5A5A);
constexpr ui::Colour kDial = ui::Colour::FromRgb(0xE8ECF5);
constexpr ui::Colour kMinorTick = ui::Colour::FromRgb(0x8C8C8C);
constexpr ui::Colour kMajorTick = ui::Colour::FromRgb(0x3C3C3C);
constexpr ui::Colour kArm = ui::Colour::FromRgb(0xDC5A00);
constexpr ui::Colour kName = ui::Colour::FromRgb(0x141414);
constexpr ui::Colour kReading = ui::Colour::FromRgb(0xC85000);

// A built key is never empty, since it ends with the canvas size, so clearing this string forces a
// redraw.
std::string g_drawn_key;

// Lists pins in rising GP order, which fixes the order of the dials. A pin that has left PWM mode
// drops out even if its servo flag is still set.
std::vector<int> ServoPins()
{
    std::vector<int> pins;
    for (int gp = 0; gp < kGpPinCount; ++gp) {
        if (g_PinState[gp].mode == PinMode::Pwm && g_PinState[gp].is_servo)
            pins.push_back(gp);
    }
    return pins;
}

int ColumnsFor(int servos)
{
    // The lower bound of 1 keeps the divisions by the column count valid.
    return std::clamp(servos, 1, kMostColumns);
}

// The inner size that shows every dial.
ui::Size PanelSize(int servos)
{
    if (servos == 0)
        return kEmptySize;
    const int columns = ColumnsFor(servos);
    // Rounds up: 5 servos in 4 columns give (5 + 3) / 4 = 2 rows, so the window is 1200 by 408
    // pixels with the top bar.
    const int rows = std::max((servos + columns - 1) / columns, 1);
    return {columns * kCellWidth, rows * kCellHeight + kTopBar};
}

// Angles run anticlockwise from the right: 0 is right, 90 up, 180 left. The sine is subtracted
// because y grows downwards on the canvas.
ui::PointF OnDial(ui::PointF centre, double radius, double degrees)
{
    const double radians = degrees * std::numbers::pi / 180;
    return {centre.x + radius * std::cos(radians), centre.y - radius * std::sin(radians)};
}

void DrawDial(ui::Painter& painter, ui::PointF centre)
{
    // A fan of lines from the hub shades the half disc. It is drawn first so that the ticks lie on
    // top.
    for (int degrees = 0; degrees <= 180; degrees += 2)
        painter.Line(centre, OnDial(centre, kRadius, degrees), kDial);
    for (int degrees = 0; degrees <= 180; degrees += 15) {
        // Long ticks fall at 0, 45, 90, 135 and 180 degrees.
        const bool major = degrees % 45 == 0;
        painter.Line(OnDial(centre, kRadius - (major ? 12 : 6), degrees), OnDial(centre, kRadius, degrees),
                     major ? kMajorTick : kMinorTick);
    }
}

// Position 0 points left and 100 right. The arm is five pixels wide.
void DrawArm(ui::Painter& painter, ui::PointF centre, double position)
{
    // Position 25 gives 180 - 45 = 135 degrees, up and to the left. The position is not clamped
    // here: 110 gives -18 degrees, and the arm dips below the dial's base line.
    painter.Line(centre, OnDial(centre, kRadius - 4, 180 - position * 1.8), kArm, 5);
    // Drawn after the arm to cover its inner end.
    painter.FillCircle(centre, 6, kMajorTick);
}

void DrawServo(ui::Painter& painter, int gp, ui::PointF centre)
{
    const PinState& pin = g_PinState[gp];
    DrawDial(painter, centre);
    DrawArm(painter, centre, pin.servo_position);
    const std::string name =
        pin.program_name.empty() ? "GP" + std::to_string(gp) : pin.program_name + " (GP" + std::to_string(gp) + ")";
    const std::string reading = WithDecimals(pin.ServoAngle(), 0) + "°   " + WithDecimals(pin.ServoPulseMs(), 2) +
                                " ms   pos " + WithDecimals(pin.servo_position, 0);
    const int line = painter.TextHeight();
    const double left = centre.x - kCellWidth / 2.0;
    painter.TextIn({left, centre.y + 10, kCellWidth, line}, name, kName, ui::Align::Centre);
    painter.TextIn({left, centre.y + 10 + line, kCellWidth, line}, reading, kReading, ui::Align::Centre);
}

void PaintPanel(ui::Painter& painter)
{
    painter.Clear(kBackground);
    const std::vector<int> pins = ServoPins();
    if (pins.empty())
        return painter.Text({kTextInset, kTextInset}, "No servos yet: SETPIN pin, PWM then SERVO ch, pos", kHint);
    const int columns = ColumnsFor(static_cast<int>(pins.size()));
    for (int k = 0; k < std::ssize(pins); ++k) {
        // For k = 5 in 4 columns the dial is in column 1 of row 1: x is 300 + 150 = 450 and y is
        // 190 + 118 = 308. Both rely on the integer division and remainder being taken before the
        // multiplication.
        const double x = k % columns * kCellWidth + kCellWidth / 2.0;
        const double y = k / columns * kCellHeight + std::round(kCellHeight * kHubHeight);
        DrawServo(painter, pins[k], {x, y});
    }
}

// One servo on GP4 at 50 in a 300 by 162 canvas gives "4:50.0,300x162". Positions enter with one
// decimal, so a smaller movement that rounds to the same figure causes no redraw.
std::string BuildServoPanelKey()
{
    std::string key;
    for (const int gp : ServoPins())
        key += std::to_string(gp) + ":" + WithDecimals(g_PinState[gp].servo_position, 1) + ",";
    const ui::Rect bounds = kCanvas.Bounds();
    return key + std::to_string(bounds.width) + "x" + std::to_string(bounds.height);
}

void DrawServoPanel()
{
    const ui::Size wanted = PanelSize(static_cast<int>(ServoPins().size()));
    const ui::Size canvas = {wanted.width, wanted.height - kTopBar};
    // Resizing only on a difference avoids setting the same size again at each movement of an arm.
    // The key was built before the resize, so once Bounds reports the new size the next tick sees
    // another key and repaints once more.
    if (const ui::Rect bounds = kCanvas.Bounds(); bounds.width != canvas.width || bounds.height != canvas.height) {
        kCanvas.SetSize(canvas);
        kWindow.Resize(wanted);
    }
    kCanvas.Redraw();
}

void RefreshServosWindow()
{
    // A hidden window costs no drawing, and its key may be out of date when it returns; the
    // handler for showing it clears the key, so the next tick redraws.
    if (!kWindow.Exists() || !kWindow.IsShown())
        return;
    std::string key = BuildServoPanelKey();
    if (key == g_drawn_key)
        return;
    g_drawn_key = std::move(key);
    DrawServoPanel();
}

void Create()
{
    // Starts at the size for no servos; the first refresh enlarges it if there are any.
    CreateDeviceWindow(kWindow, "Quillon - Servos", kEmptySize,
                       ui::Column({ui::Row({ui::Space(kTextInset), AlwaysOnTopBox(kWindow).Height(kTopBar - 6)}),
                                   kCanvas.Create(PaintPanel, {kEmptySize.width, kEmptySize.height - kTopBar})})
                           .Margin(0)
                           .Spacing(0));
}

void Start()
{
    RegisterDeviceWindow(kWindow, {.create = Create, .shown = [] { g_drawn_key.clear(); }});
    ui::OnTick(ui::FastTick::Servos, RefreshServosWindow);
}

const ui::Feature kFeature({.start = Start});

} // namespace
} // namespace host
