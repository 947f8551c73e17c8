// Turtle graphics of both engines: the command words, the state and the geometry of every command, over the engine's
// number type and a pixel sink. Parsing and messages stay with each engine.
//
// The sink provides, with coordinates that may lie anywhere and colours as 24-bit RGB:
//     int Width() const; int Height() const;
//     void Clear();                                            // the whole target to black
//     void Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int width, int colour);  // negative width: centred
//     void Plot(int64_t x, int64_t y, int colour);             // clipped
//     void FillBox(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int colour);         // corners included
//     void FillPolygon(std::span<const Vertex> corners, int colour, int pattern);  // patterns 1 to 7, else solid
//     void Disc(int64_t x, int64_t y, int64_t radius, int colour);
//     void Ring(int64_t x, int64_t y, int64_t radius, int colour);                        // one pixel wide
//     bool SaveUnder(int64_t x1, int64_t y1, int64_t x2, int64_t y2);  // false when the target can't be read
//     bool RestoreUnder();      // puts the saved pixels back and forgets them; false when none were saved
//     void ForgetUnder();
//     static constexpr int kWedgeFirstSideWidth;               // +1 or -1 times the pen width
#pragma once

#include "common/graphics/scan_fill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <string_view>

namespace common {

enum class TurtleCommand {
    Forward,
    Back,
    Right,
    Left,
    PenUp,
    PenDown,
    PenColour,
    PenWidth,
    SetXY,
    SetX,
    SetY,
    SetHeading,
    Home,
    Reset,
    ArcLeft,
    ArcRight,
    Arc,
    Bezier,
    Circle,
    Dot,
    FilledCircle,
    FilledRectangle,
    AngledRectangle,
    Wedge,
    FillColour,
    FillPattern,
    NoFill,
    BeginFill,
    EndFill,
    Push,
    Pop,
    ShowTurtle,
    HideTurtle,
    CursorSize,
    CursorColour,
    Stamp,
};

struct TurtleWord {
    std::string_view alternatives; // separated by "|"; each of one or more words separated by single spaces
    TurtleCommand command;
};

// In matching order: the first alternative that stands at the scan position wins.
inline constexpr TurtleWord kTurtleWords[] = {
    {"FORWARD|FD", TurtleCommand::Forward},
    {"BACK|BACKWARD|BK", TurtleCommand::Back},
    {"RIGHT|TURN RIGHT|RT", TurtleCommand::Right},
    {"LEFT|TURN LEFT|LT", TurtleCommand::Left},
    {"PEN UP|PENUP|PU", TurtleCommand::PenUp},
    {"PEN DOWN|PENDOWN|PD", TurtleCommand::PenDown},
    {"PEN COLOUR|PEN COLOR|PENCOLOR|PENCOLOUR|PC", TurtleCommand::PenColour},
    {"PEN WIDTH|PENWIDTH|PW", TurtleCommand::PenWidth},
    {"SET XY|SETXY|MOVE", TurtleCommand::SetXY},
    {"SET X|SETX", TurtleCommand::SetX},
    {"SET Y|SETY", TurtleCommand::SetY},
    {"SET HEADING|HEADING|SETHEADING|SETH", TurtleCommand::SetHeading},
    {"HOME", TurtleCommand::Home},
    {"RESET", TurtleCommand::Reset},
    {"ARCL|ARCLEFT|ARC LEFT", TurtleCommand::ArcLeft},
    {"ARCR|ARCRIGHT|ARC RIGHT", TurtleCommand::ArcRight},
    {"ARC", TurtleCommand::Arc},
    {"BEZIER", TurtleCommand::Bezier},
    {"CIRCLE", TurtleCommand::Circle},
    {"DOT", TurtleCommand::Dot},
    {"FCIRCLE", TurtleCommand::FilledCircle},
    {"FRECTANGLE|FRECT", TurtleCommand::FilledRectangle},
    {"ARECTANGLE|ARECT", TurtleCommand::AngledRectangle},
    {"WEDGE", TurtleCommand::Wedge},
    {"FILL COLOUR|FILL COLOR|FILLCOLOR|FILLCOLOUR|FC", TurtleCommand::FillColour},
    {"FILL PATTERN|FILLPATTERN|FP", TurtleCommand::FillPattern},
    {"NOFILL|NO FILL", TurtleCommand::NoFill},
    {"BEGIN FILL|BEGIN_FILL|BF", TurtleCommand::BeginFill},
    {"END FILL|END_FILL|EF", TurtleCommand::EndFill},
    {"PUSH", TurtleCommand::Push},
    {"POP", TurtleCommand::Pop},
    {"SHOW TURTLE|SHOWTURTLE|ST", TurtleCommand::ShowTurtle},
    {"HIDE TURTLE|HIDETURTLE|HT", TurtleCommand::HideTurtle},
    {"CURSOR SIZE|CURSORSIZE|CS", TurtleCommand::CursorSize},
    {"CURSOR COLOUR|CURSOR COLOR|CURSORCOLOR|CURSORCOLOUR|CC", TurtleCommand::CursorColour},
    {"STAMP", TurtleCommand::Stamp},
};

// Calls accept(words) for each alternative in turn, up to the first that it accepts. False when none is.
template <typename Accept>
bool AcceptTurtleAlternative(std::string_view alternatives, Accept accept)
{
    while (!alternatives.empty()) {
        const size_t bar = alternatives.find('|');
        if (accept(alternatives.substr(0, bar)))
            return true;
        alternatives = bar == std::string_view::npos ? std::string_view{} : alternatives.substr(bar + 1);
    }
    return false;
}

// Brings a finite angle into 0 <= angle < 360 by whole turns. False, with the angle unchanged, for one that is not
// finite: the caller raises its range error.
template <typename Real>
bool NormaliseHeading(Real& angle)
{
    if (!std::isfinite(angle))
        return false;
    Real turned = std::fmod(angle, Real{360});
    if (turned < 0)
        turned += 360;
    angle = turned >= 360 ? Real{0} : turned;
    return true;
}

// A coordinate cut toward zero, held to a range that any drawing routine can take.
template <typename Real>
int64_t TruncatePixel(Real value)
{
    constexpr double kLimit = 1 << 30;
    if (std::isnan(value))
        return 0;
    return static_cast<int64_t>(std::clamp<double>(value, -kLimit, kLimit));
}

// The 14 x 19 stamp picture, head up. 'g', 'n' and 'd' are three greens; '.' is transparent.
inline constexpr int kStampWidth = 14;
inline constexpr int kStampHeight = 19;
inline constexpr std::string_view kStampRows[kStampHeight] = {
    "......gg......", ".....gggg.....", "....gdggdg....", "....gggggg....", ".....gggg.....",
    ".gg.nnnnnn.gg.", "gggnnnnnnnnggg", "ggnnnnddnnnngg", "g.nnnnddnnnn.g", "..nnddnnddnn..",
    "..nnddnnddnn..", "..nnnnddnnnn..", "..nnnnddnnnn..", "..nnnnnnnnnn..", ".ggnnnnnnnngg.",
    ".gg.nnnnnn.gg.", ".gg...gg...gg.", "..g...g....g..", "..g...g....g..",
};

constexpr int StampColour(char pixel)
{
    return pixel == 'g' ? 0x00FF00 : pixel == 'n' ? 0x008000 : pixel == 'd' ? 0x004000 : -1;
}

inline constexpr int kTurtleStackDepth = 16;
inline constexpr int kTurtleFillPoints = 127;
inline constexpr int kMaxArcSteps = 1'000'000;
inline constexpr int kMaxWedgeSteps = 125;

template <typename Real>
struct TurtleState {
    struct Place {
        Real x, y, heading;
    };

    Real x = 0, y = 0, heading = 0;
    bool pen_down = true;
    int pen_colour = 0xFFFFFF;
    int pen_width = 1;
    int fill_colour = 0xFFFFFF;
    bool fill_on = false;
    int fill_pattern = 0;
    bool cursor_shown = false;
    int cursor_size = 10;
    int cursor_colour = 0x00FF00;
    bool cursor_drawn = false;
    int64_t drawn_x = 0, drawn_y = 0;
    Real drawn_heading = 0;
    int checked_size = 0, checked_colour = 0; // at the last redraw test; kept over a reset
    std::array<Place, kTurtleStackDepth> stack{};
    int depth = 0;
    bool filling = false;
    std::array<Vertex, kTurtleFillPoints + 1> outline{};
    int outline_count = 0;
};

// The geometry of every command. Angles are in degrees, 0 up and growing clockwise, except the wedge's (below).
template <typename Real, typename Sink>
class Turtle {
public:
    Turtle(TurtleState<Real>& state, Sink& sink) : t_(state), sink_(sink) {}

    int64_t PixelX() const { return TruncatePixel(t_.x); }
    int64_t PixelY() const { return TruncatePixel(t_.y); }

    void TurtleReset(bool show)
    {
        if (t_.cursor_shown && t_.cursor_drawn) {
            t_.cursor_shown = false;
            TurtleEraseCursor();
        }
        sink_.Clear();
        sink_.ForgetUnder();
        const int checked_size = t_.checked_size;
        const int checked_colour = t_.checked_colour;
        t_ = TurtleState<Real>{};
        t_.checked_size = checked_size;
        t_.checked_colour = checked_colour;
        t_.x = static_cast<Real>(sink_.Width() / 2);
        t_.y = static_cast<Real>(sink_.Height() / 2);
        t_.cursor_shown = show;
        TurtleDrawCursor();
    }

    // False for an angle that is not finite: nothing changes then.
    bool Turn(Real degrees) { return SetHeading(t_.heading + degrees); }

    bool SetHeading(Real degrees)
    {
        if (!NormaliseHeading(degrees))
            return false;
        t_.heading = degrees;
        TurtleDrawCursor();
        return true;
    }

    void TurtleMoveTo(Real nx, Real ny)
    {
        const int64_t old_x = PixelX();
        const int64_t old_y = PixelY();
        t_.x = nx;
        t_.y = ny;
        if (t_.pen_down)
            sink_.Line(old_x, old_y, PixelX(), PixelY(), -t_.pen_width, t_.pen_colour);
        TurtleAddFillPoint(PixelX(), PixelY());
        TurtleDrawCursor();
    }

    // While a path is recorded; points beyond the 127th are dropped.
    void TurtleAddFillPoint(int64_t x, int64_t y)
    {
        if (t_.filling && t_.outline_count < kTurtleFillPoints)
            t_.outline[t_.outline_count++] = {x, y};
    }

    void TurtleForward(Real distance)
    {
        if (!(std::abs(distance) >= Real(0.001)))
            return;
        const double h = Radians(t_.heading);
        TurtleMoveTo(static_cast<Real>(t_.x + distance * std::sin(h)),
                     static_cast<Real>(t_.y - distance * std::cos(h)));
    }

    // False, with nothing drawn, for an angle that is not finite or needs more than a million chords.
    bool TurtleArc(Real radius, Real angle)
    {
        if (!std::isfinite(angle) || !std::isfinite(radius) || std::abs(angle) / 5 >= kMaxArcSteps)
            return false;
        const int steps = std::max(4, static_cast<int>(std::abs(angle) / 5) + 1);
        const Real step = angle / steps;
        const Real chord = static_cast<Real>(2 * radius * std::sin(Radians(step) / 2));
        for (int i = 0; i < steps; ++i) {
            TurtleForward(chord);
            Turn(step);
        }
        return true;
    }

    void TurtleBezier(Real d1, Real a1, Real d2, Real a2, Real d3, Real a3)
    {
        const Real x0 = t_.x, y0 = t_.y;
        const auto polar = [&](Real d, Real a, Real& px, Real& py) {
            const double theta = Radians(t_.heading + a);
            px = static_cast<Real>(t_.x + d * std::sin(theta));
            py = static_cast<Real>(t_.y - d * std::cos(theta));
        };
        Real x1, y1, x2, y2, x3, y3;
        polar(d1, a1, x1, y1);
        polar(d2, a2, x2, y2);
        polar(d3, a3, x3, y3);
        int64_t last_x = PixelX(), last_y = PixelY();
        for (int i = 1; i <= 20 && t_.pen_down; ++i) {
            const Real s = Real(i) / 20, u = 1 - s;
            const Real bx = u * u * u * x0 + 3 * u * u * s * x1 + 3 * u * s * s * x2 + s * s * s * x3;
            const Real by = u * u * u * y0 + 3 * u * u * s * y1 + 3 * u * s * s * y2 + s * s * s * y3;
            sink_.Line(last_x, last_y, TruncatePixel(bx), TruncatePixel(by), -t_.pen_width, t_.pen_colour);
            last_x = TruncatePixel(bx);
            last_y = TruncatePixel(by);
        }
        t_.x = x3;
        t_.y = y3;
        const Real heading = std::fmod(t_.heading + a3 + 360, Real{360});
        t_.heading = std::isfinite(heading) ? heading : Real{0};
        TurtleDrawCursor();
    }

    void Circle(int64_t radius) { sink_.Ring(PixelX(), PixelY(), radius, t_.pen_colour); }
    void Dot(int64_t radius) { sink_.Disc(PixelX(), PixelY(), radius, t_.pen_colour); }

    void FilledCircle(int64_t radius)
    {
        const int64_t cx = PixelX(), cy = PixelY();
        if (t_.fill_on && t_.fill_pattern == 0) {
            sink_.Disc(cx, cy, radius, t_.fill_colour);
        } else if (t_.fill_on) {
            const int64_t rows = std::min<int64_t>(radius, sink_.Width() + sink_.Height());
            for (int64_t i = -rows; i <= rows; ++i) {
                const auto half = static_cast<int64_t>(std::sqrt(static_cast<double>(radius * radius - i * i)));
                const int64_t left = std::max(cx - half, int64_t{0});
                const int64_t right = std::min(cx + half, int64_t{sink_.Width() - 1});
                for (int64_t px = left; px <= right; ++px) {
                    if (FillPatternCovers(t_.fill_pattern, px, cy + i))
                        sink_.Plot(px, cy + i, t_.fill_colour);
                }
            }
        }
        if (t_.pen_down)
            sink_.Ring(cx, cy, radius, t_.pen_colour);
    }

    void FilledRectangle(int64_t width, int64_t height)
    {
        const int64_t left = PixelX() - width / 2;
        const int64_t top = PixelY() - height / 2;
        const int64_t right = left + width - 1;
        const int64_t bottom = top + height - 1;
        if (t_.fill_on && t_.fill_pattern >= 1 && t_.fill_pattern <= 7) {
            for (int64_t y = std::max(top, int64_t{0}); y <= std::min(bottom, int64_t{sink_.Height() - 1}); ++y) {
                for (int64_t x = std::max(left, int64_t{0}); x <= std::min(right, int64_t{sink_.Width() - 1}); ++x) {
                    if (FillPatternCovers(t_.fill_pattern, x, y))
                        sink_.Plot(x, y, t_.fill_colour);
                }
            }
        } else if (t_.fill_on) {
            sink_.FillBox(left, top, right, bottom, t_.fill_colour);
        }
        if (t_.pen_down) {
            sink_.Line(left, top, right, top, 1, t_.pen_colour);
            sink_.Line(left, bottom, right, bottom, 1, t_.pen_colour);
            sink_.Line(left, top, left, bottom, 1, t_.pen_colour);
            sink_.Line(right, top, right, bottom, 1, t_.pen_colour);
        }
    }

    // Centred at the turtle, its width along the heading and its height across it.
    void TurtleRotatedRect(Real width, Real height)
    {
        const double a = Radians(t_.heading), b = Radians(t_.heading + 90);
        const double ex = std::sin(a) * width / 2, ey = std::cos(a) * width / 2;
        const double fx = std::sin(b) * height / 2, fy = std::cos(b) * height / 2;
        const auto round = [](double v) { return TruncatePixel(v + 0.5); };
        const double x = t_.x, y = t_.y;
        const Vertex corners[4] = {{round(x - ex - fx), round(y + ey + fy)},
                                   {round(x + ex - fx), round(y - ey + fy)},
                                   {round(x + ex + fx), round(y - ey - fy)},
                                   {round(x - ex + fx), round(y + ey - fy)}};
        if (t_.fill_on)
            sink_.FillPolygon(corners, t_.fill_colour, t_.fill_pattern);
        if (t_.pen_down) {
            for (int i = 0; i < 4; ++i) {
                const Vertex from = corners[i], to = corners[(i + 1) % 4];
                sink_.Line(from.x, from.y, to.x, to.y, t_.pen_width, t_.pen_colour);
            }
        }
    }

    // A pie slice at the turtle. Its angles run anticlockwise from the right, offset by the heading.
    void TurtleWedge(Real radius, Real start, Real end)
    {
        const int64_t cx = PixelX(), cy = PixelY();
        const double span = static_cast<double>(end) - start;
        const int steps =
            std::isfinite(span) ? static_cast<int>(std::min(std::abs(span) / 5, kMaxWedgeSteps - 1.0)) + 1 : 1;
        std::array<Vertex, kMaxWedgeSteps + 2> points;
        points[0] = {cx, cy};
        for (int i = 0; i <= steps; ++i) {
            const double theta = Radians(t_.heading + start + span * i / steps);
            points[i + 1] = {cx + TruncatePixel(radius * std::cos(theta)),
                             cy - TruncatePixel(radius * std::sin(theta))};
        }
        const std::span<const Vertex> polygon(points.data(), steps + 2);
        if (t_.fill_on)
            sink_.FillPolygon(polygon, t_.fill_colour, 0);
        if (t_.pen_down) {
            for (int i = 1; i <= steps; ++i)
                sink_.Line(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, -t_.pen_width, t_.pen_colour);
            sink_.Line(cx, cy, points[1].x, points[1].y, Sink::kWedgeFirstSideWidth * t_.pen_width, t_.pen_colour);
            sink_.Line(cx, cy, points[steps + 1].x, points[steps + 1].y, -t_.pen_width, t_.pen_colour);
        }
    }

    void BeginFill()
    {
        t_.filling = true;
        t_.outline[0] = {PixelX(), PixelY()};
        t_.outline_count = 1;
    }

    // Fills the recorded outline whether or not fill is on, then draws it with the pen.
    void TurtleEndFill()
    {
        t_.filling = false;
        const int count = t_.outline_count;
        t_.outline_count = 0;
        if (count < 3)
            return;
        const std::span<const Vertex> corners(t_.outline.data(), count);
        sink_.FillPolygon(corners, t_.fill_colour, t_.fill_pattern);
        if (t_.pen_down) {
            for (int i = 0; i < count; ++i) {
                const Vertex from = corners[i], to = corners[(i + 1) % count];
                sink_.Line(from.x, from.y, to.x, to.y, -t_.pen_width, t_.pen_colour);
            }
        }
    }

    void Push()
    {
        if (t_.depth < kTurtleStackDepth)
            t_.stack[t_.depth++] = {t_.x, t_.y, t_.heading};
    }

    void Pop()
    {
        if (t_.depth == 0)
            return;
        const auto place = t_.stack[--t_.depth];
        TurtleMoveTo(place.x, place.y);
        t_.heading = place.heading;
        TurtleDrawCursor();
    }

    void ShowCursor(bool show)
    {
        t_.cursor_shown = show;
        if (show)
            TurtleDrawCursor();
        else
            TurtleEraseCursor();
    }

    void TurtleDrawCursor()
    {
        if (!t_.cursor_shown)
            return;
        const int64_t x = PixelX(), y = PixelY();
        const bool same = t_.cursor_drawn && x == t_.drawn_x && y == t_.drawn_y && t_.heading == t_.drawn_heading &&
                          t_.cursor_size == t_.checked_size && t_.cursor_colour == t_.checked_colour;
        t_.checked_size = t_.cursor_size;
        t_.checked_colour = t_.cursor_colour;
        if (same)
            return;
        TurtleEraseCursor();
        const auto corners = CursorCorners(x, y, t_.heading);
        int64_t x1 = corners[0].x, y1 = corners[0].y, x2 = x1, y2 = y1;
        for (const Vertex& corner : corners) {
            x1 = std::min(x1, corner.x);
            y1 = std::min(y1, corner.y);
            x2 = std::max(x2, corner.x);
            y2 = std::max(y2, corner.y);
        }
        x1 = std::max<int64_t>(x1 - 2, 0);
        y1 = std::max<int64_t>(y1 - 2, 0);
        x2 = std::min<int64_t>(x2 + 2, sink_.Width() - 1);
        y2 = std::min<int64_t>(y2 + 2, sink_.Height() - 1);
        // A cursor wholly off the target has an empty box: nothing to save.
        if (x1 <= x2 && y1 <= y2)
            sink_.SaveUnder(x1, y1, x2, y2);
        else
            sink_.ForgetUnder();
        DrawTriangle(corners, t_.cursor_colour);
        t_.drawn_x = x;
        t_.drawn_y = y;
        t_.drawn_heading = t_.heading;
        t_.cursor_drawn = true;
    }

    // Puts back what the cursor covered, or, where the target can't be read, draws the cursor over in black.
    void TurtleEraseCursor()
    {
        if (!t_.cursor_drawn)
            return;
        if (!sink_.RestoreUnder())
            DrawTriangle(CursorCorners(t_.drawn_x, t_.drawn_y, t_.drawn_heading), 0);
        t_.cursor_drawn = false;
    }

    // The picture turned in quarters by the heading; the turtle does not move.
    void TurtleStamp()
    {
        const Real h = t_.heading;
        const int quarter = (h <= 45 || h > 315) ? 0 : h <= 135 ? 1 : h <= 225 ? 2 : 3;
        const bool across = quarter % 2 == 1;
        const int columns = across ? kStampHeight : kStampWidth;
        const int rows = across ? kStampWidth : kStampHeight;
        const int64_t left = PixelX() - columns / 2, top = PixelY() - rows / 2;
        for (int row = 0; row < rows; ++row) {
            for (int col = 0; col < columns; ++col) {
                int px = col, py = row;
                if (quarter == 1) {
                    px = row;
                    py = kStampHeight - 1 - col;
                } else if (quarter == 2) {
                    px = kStampWidth - 1 - col;
                    py = kStampHeight - 1 - row;
                } else if (quarter == 3) {
                    px = kStampWidth - 1 - row;
                    py = col;
                }
                const int colour = StampColour(kStampRows[py][px]);
                if (colour >= 0)
                    sink_.Plot(left + col, top + row, colour);
            }
        }
    }

private:
    static double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

    std::array<Vertex, 3> CursorCorners(int64_t x, int64_t y, Real heading) const
    {
        const double s = t_.cursor_size, back = 0.6 * s;
        const auto at = [&](double degrees, double length) {
            const double h = Radians(degrees);
            return Vertex{x + TruncatePixel(std::sin(h) * length), y - TruncatePixel(std::cos(h) * length)};
        };
        return {at(heading, s), at(heading + 150, back), at(heading - 150, back)};
    }

    void DrawTriangle(const std::array<Vertex, 3>& c, int colour)
    {
        sink_.Line(c[0].x, c[0].y, c[1].x, c[1].y, 1, colour);
        sink_.Line(c[1].x, c[1].y, c[2].x, c[2].y, 1, colour);
        sink_.Line(c[2].x, c[2].y, c[0].x, c[0].y, 1, colour);
    }

    TurtleState<Real>& t_;
    Sink& sink_;
};

} // namespace common
