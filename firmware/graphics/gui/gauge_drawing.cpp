// The round gauge, the bar gauge and the slider: the controls that show a value between min and max.
#include "firmware/graphics/display.h"
#include "firmware/graphics/gui/control_drawing.h"
#include "firmware/graphics/gui/controls.h"
#include "firmware/graphics/rect.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/interpreter/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace fw {
namespace {

// The ring runs clockwise from -225 degrees (min, lower left) over the top to +45 (max, lower right), in 3-degree
// segments; angles are on the screen, where y grows downward.
constexpr int kFirstAngle = -225;
constexpr int kLastAngle = 45;
constexpr int kSegment = 3;
constexpr int kUnshaded = -70;
// Used in place of a drawn length, this makes any shorter text clear the middle of the ring first.
constexpr int kTextLongest = 32;

// The result is not clamped: with min below max, a value under min gives a negative fraction and
// one over max more than 1, so callers limit what they make of it. Equal min and max give 0
// instead of a division by zero.
double Fraction(double v, double min, double max)
{
    return max == min ? 0 : (v - min) / (max - min);
}

// With min 0 and max 100, a value of 50 gives 0.5 * 270 - 225 = -90, the top of the ring.
int AngleOf(double v, const GuiControl& c)
{
    return static_cast<int>(Fraction(v, c.min, c.max) * (kLastAngle - kFirstAngle) + kFirstAngle);
}

Point OnRing(const GuiControl& c, double radius, int degrees)
{
    const double a = degrees * std::numbers::pi / 180;
    return {static_cast<int>(std::lround(c.x1 + radius * std::cos(a))),
            static_cast<int>(std::lround(c.y1 + radius * std::sin(a)))};
}

// Angles where the first three colour bands end; the fourth band takes the rest. none is set when
// the first band covers the whole ring.
struct Bands {
    int a1, a2, a3;
    bool none;
};

Bands BandsOf(GuiControl& c)
{
    const GaugeRecord& g = GaugeOf(c);
    Bands b{};
    // Each end is kept at least 2 degrees past the one before, unless the end of the ring stops
    // it, so limits out of order still give rising bands. On 0 to 100, limits of 50, 20 and 100
    // give -90, -88 and 45.
    b.a1 = std::min(std::max(AngleOf(g.limits[0], c), kFirstAngle + 1), kLastAngle);
    b.a2 = std::min(std::max(AngleOf(g.limits[1], c), b.a1 + 2), kLastAngle);
    b.a3 = std::min(std::max(AngleOf(g.limits[2], c), b.a2 + 2), kLastAngle);
    b.none = b.a1 > kLastAngle - 1 && g.limits[0] >= c.max;
    return b;
}

// A segment takes the band of its starting angle, and a start equal to a band's end still belongs
// to that band. A negative first colour stands for the control's own foreground.
int BandColour(GuiControl& c, const Bands& b, int start)
{
    const GaugeRecord& g = GaugeOf(c);
    if (start > b.a3)
        return g.colours[3];
    if (start > b.a2)
        return g.colours[2];
    if (start > b.a1)
        return g.colours[1];
    return g.colours[0] < 0 ? c.fc : g.colours[0];
}

// A transparent gauge still has to clear the part beyond a falling value.
int Background(const GuiControl& c)
{
    return c.bc < 0 ? gui_bcolour : c.bc;
}

// Each segment is a four-sided piece filled as two triangles and edged with c.fc. Only the first
// and last segments get a line across the ring, which closes its ends.
void DrawSegment(GuiControl& c, const Bands& b, int start, int value_angle)
{
    const double outer = c.x2, inner = 0.75 * c.x2;
    const int band = BandColour(c, b, start);
    int fill = band;
    // Segments from the value onward are unlit, except at the end angle itself, so that a full
    // gauge also lights the segment starting at 45. With a value angle of -90, the segment at -93
    // is lit and the one at -90 is not.
    if (start >= value_angle && value_angle <= kLastAngle - 1)
        fill = b.none || GaugeOf(c).colours[0] < 0 ? Background(c) : ChangeBright(band, kUnshaded);
    const Point o1 = OnRing(c, outer, start), o2 = OnRing(c, outer, start + kSegment);
    const Point i1 = OnRing(c, inner, start), i2 = OnRing(c, inner, start + kSegment);
    SpecialDrawTriangle(o1.x, o1.y, o2.x, o2.y, i1.x, i1.y, fill, fill, c.state);
    SpecialDrawTriangle(i1.x, i1.y, o2.x, o2.y, i2.x, i2.y, fill, fill, c.state);
    SpecialDrawLine(o1.x, o1.y, o2.x, o2.y, 1, c.fc, c.state);
    SpecialDrawLine(i1.x, i1.y, i2.x, i2.y, 1, c.fc, c.state);
    if (start == kFirstAngle)
        SpecialDrawLine(i1.x, i1.y, o1.x, o1.y, 1, c.fc, c.state);
    if (start == kLastAngle)
        SpecialDrawLine(i2.x, i2.y, o2.x, o2.y, 1, c.fc, c.state);
}

// Rounds an angle down to the start of its segment: -100 is 125 past the first angle, which holds
// 41 whole segments, so the result is -102.
int SegmentStart(int angle)
{
    const int steps = (std::clamp(angle, kFirstAngle, kLastAngle) - kFirstAngle) / kSegment;
    return kFirstAngle + steps * kSegment;
}

} // namespace

void DrawGauge(int ref)
{
    GuiControl& c = Ctrl[ref];
    GaugeRecord& g = GaugeOf(c);
    const Bands bands = BandsOf(c);
    const int angle = std::clamp(AngleOf(c.value, c), kFirstAngle, kLastAngle);
    // For a gauge y2 is not a coordinate but the state last drawn, and -1 there forces a full
    // drawing. A new state or colour affects the whole ring, a new value only the segments between
    // the old and new angles.
    const bool full = c.y2 != c.state || g.fc != c.fc || g.bc != c.bc;
    if (full) {
        for (int s = kFirstAngle; s <= kLastAngle; s += kSegment)
            DrawSegment(c, bands, s, angle);
        c.y2 = c.state;
        g.fc = c.fc;
        g.bc = c.bc;
        g.text_length = kTextLongest;
    } else if (angle != g.angle) {
        const int from = SegmentStart(std::min(angle, g.angle)), to = std::max(angle, g.angle);
        for (int s = from; s <= std::min(to, kLastAngle); s += kSegment)
            DrawSegment(c, bands, s, angle);
    }
    g.angle = angle;

    char text[kNumberTextSize + kMaxUnits + 2];
    FloatToStr(text, c.value, 0, static_cast<int>(c.inc), ' ');
    const int length = static_cast<int>(std::strlen(text));
    // A shorter number would leave the ends of the old one showing, so the inside of the ring is
    // cleared first. Both lengths leave out the units.
    if (length < g.text_length)
        SpecialDrawCircle(c.x1, c.y1, static_cast<int>(0.75 * c.x2) - 2, 0, Background(c), Background(c), c.state);
    g.text_length = length;
    if (g.units[0])
        std::snprintf(text + length, sizeof text - length, "~%s", g.units);
    SpecialPrintString(c.x1, c.y1, {Horizontal::Centre, Vertical::Middle}, BandColour(c, bands, SegmentStart(angle)),
                       c.bc, text, c.state);
}

void DrawBarGauge(int ref)
{
    GuiControl& c = Ctrl[ref];
    GaugeRecord& g = GaugeOf(c);
    const int w = c.x2, h = c.y2;
    // x2 and y2 are a width and a height here. The longer side sets the direction, and a square
    // bar runs to the right.
    const bool vertical = w < h;
    const int length = (vertical ? h : w) - 2;
    const auto position = [&](double v) { return static_cast<int>(Fraction(v, c.min, c.max) * length); };
    // On 0 to 100 with limits 50, 80 and 100, a length of 100 and a value of 90, the fills below
    // run 0 to 50, 51 to 80 and 81 to 90, then background from 90 on.
    const int p1 = std::max(position(g.limits[0]), 1);
    const int p2 = std::max(position(g.limits[1]), p1 + 2);
    const int p3 = std::max(position(g.limits[2]), p2 + 2);
    const int pv = std::clamp(position(c.value), 0, length);
    if (g.colours[0] < 0)
        g.colours[0] = c.fc;

    SpecialDrawLine(c.x1, c.y1, c.x1 + w, c.y1, 1, c.fc, c.state);
    SpecialDrawLine(c.x1, c.y1, c.x1, c.y1 + h, 1, c.fc, c.state);
    SpecialDrawLine(c.x1, c.y1 + h, c.x1 + w, c.y1 + h, 1, c.fc, c.state);
    SpecialDrawLine(c.x1 + w, c.y1, c.x1 + w, c.y1 + h, 1, c.fc, c.state);
    // Positions run from the start of the fill: upward from the bottom, or rightward from the left.
    const auto fill = [&](int from, int to, int colour) {
        if (vertical)
            SpecialDrawBox(c.x1 + 1, c.y1 + h - 1 - from, c.x1 + w - 1, c.y1 + h - 1 - to, 0, colour, colour, c.state);
        else
            SpecialDrawBox(c.x1 + 1 + from, c.y1 + 1, c.x1 + 1 + to, c.y1 + h - 1, 0, colour, colour, c.state);
    };
    const int j = std::min(pv, p1);
    if (j > 0) {
        fill(0, j, g.colours[0]);
        const int k = std::min(pv, p2);
        if (k > j + 1) {
            fill(j + 1, k, g.colours[1]);
            const int m = std::min(pv, p3);
            if (m > k + 1) {
                fill(k + 1, m, g.colours[2]);
                if (pv > m + 1)
                    fill(m + 1, pv, g.colours[3]);
            }
        }
    }
    if (pv < length)
        fill(pv, length, Background(c));
}

void DrawSlider(int ref)
{
    GuiControl& c = Ctrl[ref];
    const int bc = c.bc < 0 ? gui_bcolour : c.bc;
    SpecialDrawBox(c.x1, c.y1, c.x2, c.y2, 0, bc, bc, c.state);
    const int w = c.x2 - c.x1, h = c.y2 - c.y1;
    const double f = std::clamp(Fraction(c.value, c.min, c.max), 0.0, 1.0);
    const int track = ChangeBright(c.fc, -55);
    const int knob_outline = ChangeBright(c.fc, -20);
    if (w >= h) {
        const int v = h / 2;
        // The knob's centre travels between a and b, half a knob in from each end. For a slider
        // 200 by 40 at x1 = 0 that is 20 to 180; a fraction of 0.5 makes k 80 and puts the knob at
        // 80 to 120.
        const int a = c.x1 + v, b = std::max(c.x2 - v, a + 1);
        const int top = c.y1 + v - h / 8, bottom = c.y1 + v + h / 8;
        SpecialDrawRBox(a - h / 4, top, b + h / 4, bottom, h / 8, track, track, c.state);
        const int k = static_cast<int>(std::lround((b - a) * f));
        if (k > -h / 4)
            SpecialDrawRBox(a - h / 4, top, a + k, bottom, h / 8, c.fc, c.fc, c.state);
        SpecialDrawRBox(c.x1 + k, c.y1, c.x1 + k + 2 * v, c.y2, h / 3, knob_outline, c.fc, c.state);
        return;
    }
    const int v = w / 2;
    const int top_end = c.y1 + v, bottom_end = std::max(c.y2 - v, top_end + 1);
    const int left = c.x1 + v - w / 8, right = c.x1 + v + w / 8;
    SpecialDrawRBox(left, top_end - w / 4, right, bottom_end + w / 4, w / 8, track, track, c.state);
    // The fraction is taken off the bottom end because y grows downward, so max sits at the top.
    const int p = bottom_end - static_cast<int>(std::lround((bottom_end - top_end) * f));
    SpecialDrawRBox(left, p, right, bottom_end + w / 4, w / 8, c.fc, c.fc, c.state);
    SpecialDrawRBox(c.x1, p - v, c.x2, p + v, w / 3, knob_outline, c.fc, c.state);
}

} // namespace fw
