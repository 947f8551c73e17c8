// The WS2812 LEDs window: every string of LEDs that the running program drives, one block a pin, sixteen to a row.
#include "host/devices/models/peripherals/led_strings.h"
#include "host/devices/models/pins.h"
#include "host/devices/windows/device_window.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/gadgets.h"

#include <algorithm>

namespace host {
namespace {

constexpr ui::Window kWindow{ui::HostWindowId::Ws2812};
constexpr ui::Canvas kLeds{kWindow, 80};

constexpr int kLedsPerRow = 16;
// LEDs of radius 12 at a pitch of 30 leave 6 pixels between neighbours.
constexpr int kLedPitch = 30;
constexpr int kLedRadius = 12;
constexpr int kTitleHeight = 24;
constexpr int kStringGap = 34;
// The strip above the canvas holds the "always on top" box, which ends at 4 + 22 = 26.
constexpr int kCanvasTop = 28;
constexpr int kMargin = 12;
constexpr ui::Size kEmptySize{600, 88};
constexpr int kNarrowest = 300;

constexpr ui::Colour kBackground{28, 28, 32};
constexpr ui::Colour kHint{200, 200, 200};
constexpr ui::Colour kTitle{230, 230, 230};
constexpr ui::Colour kDarkLed{60, 60, 66};
constexpr ui::Colour kOutline{110, 110, 120};

std::string g_drawn_signature;
// False forces the next refresh to draw even if the signature matches, as it could before the
// first drawing, when both may be empty.
bool g_drawn = false;

// Rounds up, so 16 LEDs take one row and 17 take two; the result is never below 1.
int RowsOf(int count)
{
    return std::max(1, (count + kLedsPerRow - 1) / kLedsPerRow);
}

std::string TitleOf(int gp)
{
    const LedString& string = g_LedStrings[gp];
    const std::string& name = g_PinState[gp].program_name;
    const std::string pin = name.empty() ? "GP" + std::to_string(gp) : name + " (GP" + std::to_string(gp) + ")";
    return pin + ":  " + std::to_string(string.count) + " LEDs, type " + string.type;
}

// Adds up the heights of all strings and takes the widest need: a title, a row of LEDs or the
// minimum. One string of 20 LEDs is 24 + 2 * 30 + 40 = 124 high and at least 16 * 30 + 24 = 504
// wide.
ui::Size WindowSizeForStrings()
{
    int strings = 0, rows = 0, longest = 0, width = 0;
    for (int gp = 0; gp < kGpPinCount; ++gp) {
        const int count = g_LedStrings[gp].count;
        if (count <= 0)
            continue;
        ++strings;
        rows += RowsOf(count);
        longest = std::max(longest, std::min(count, kLedsPerRow));
        width = std::max(width, ui::MeasureText(ui::InterfaceFont(), TitleOf(gp)).width + 30);
    }
    if (strings == 0)
        return kEmptySize;
    width = std::max({width, longest * kLedPitch + 24, kNarrowest});
    return {width, strings * kTitleHeight + rows * kLedPitch + 40};
}

// Draws one string from y down and moves y to where the next one starts. The loop steps down only
// between rows, so the closing gap of 34 covers the last row's 30 and leaves 4 free: 20 LEDs move
// y by 24 + 30 + 34 = 88.
void PaintString(ui::Painter& painter, int gp, int& y)
{
    const LedString& string = g_LedStrings[gp];
    painter.Text({kMargin, y + 2}, TitleOf(gp), kTitle);
    y += kTitleHeight;
    for (int led = 0; led < string.count; ++led) {
        if (led > 0 && led % kLedsPerRow == 0)
            y += kLedPitch;
        const ui::PointF centre(kMargin + kLedPitch * (led % kLedsPerRow) + 15, y + 15);
        const uint32_t colour = ShownLedColour(string, led);
        // An LED that is off is still there: dark and a little smaller.
        if (colour == 0)
            painter.FillCircle(centre, kLedRadius - 1, kDarkLed);
        else
            painter.FillCircle(centre, kLedRadius, ui::Colour::FromRgb(colour));
        painter.OutlineCircle(centre, kLedRadius, kOutline);
    }
    y += kStringGap;
}

void PaintLeds(ui::Painter& painter)
{
    painter.Clear(kBackground);
    painter.SetFont(ui::InterfaceFont());
    int y = 4;
    bool any = false;
    for (int gp = 0; gp < kGpPinCount; ++gp) {
        if (g_LedStrings[gp].count > 0) {
            any = true;
            PaintString(painter, gp, y);
        }
    }
    // With no string on any pin, the canvas shows a hint instead.
    if (!any)
        painter.Text({kMargin, kMargin}, "LEDs appear when WS2812 runs", kHint);
}

void DrawWs2812Window()
{
    const ui::Size size = WindowSizeForStrings();
    const ui::Size inner = kWindow.ContentSize();
    // The layout is fixed, so the canvas does not grow with the window and has to be placed again
    // after each resize.
    if (inner.width != size.width || inner.height != size.height) {
        kWindow.Resize(size);
        kLeds.Place({0, kCanvasTop, size.width, size.height - kCanvasTop});
    }
    kLeds.Redraw();
}

// The window redraws only when the strings have changed since it last drew them.
void RefreshWs2812Window()
{
    if (!kWindow.IsShown())
        return;
    std::string signature = FormatLedStrings();
    // Both conditions are needed: the flag catches a window that has just been shown, the
    // signature any change in the strings.
    if (g_drawn && signature == g_drawn_signature)
        return;
    g_drawn_signature = std::move(signature);
    g_drawn = true;
    DrawWs2812Window();
}

void Create()
{
    CreateDeviceWindow(kWindow, "Quillon - WS2812 LEDs", {420, 88},
                       ui::Fixed({
                           AlwaysOnTopBox(kWindow).At(kMargin, 4, 200, 22),
                           kLeds.Create(PaintLeds).At(0, kCanvasTop, 420, 88 - kCanvasTop),
                       }));
}

// Nothing is refreshed while the window is hidden, so showing it drops the flag and draws at once.
void Shown()
{
    g_drawn = false;
    RefreshWs2812Window();
}

void Start()
{
    // The window is made here at the start, so no create handler is registered; the tick below
    // returns early until the window is shown.
    Create();
    RegisterDeviceWindow(kWindow, {.shown = Shown});
    ui::OnTick(ui::FastTick::Other, RefreshWs2812Window);
}

const ui::Feature kFeature({.start = Start});

} // namespace
} // namespace host
