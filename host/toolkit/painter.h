// Drawing on canvases and icons. Shapes are smooth and sharp at any screen density.
#pragma once

#include "host/toolkit/font.h"
#include "host/toolkit/geometry.h"
#include "host/toolkit/picture.h"

#include <functional>
#include <string_view>
#include <vector>

class QPainter;

namespace ui {

// Drawing takes fractions of a unit. These two accept any mixture of whole and fractional numbers.
struct PointF {
    constexpr PointF(auto x, auto y) : x(double(x)), y(double(y)) {}
    constexpr PointF(Point point) : PointF(point.x, point.y) {}
    double x, y;
};

struct RectF {
    constexpr RectF(auto x, auto y, auto width, auto height)
        : x(double(x)), y(double(y)), width(double(width)), height(double(height))
    {
    }
    constexpr RectF(Rect rect) : RectF(rect.x, rect.y, rect.width, rect.height) {}
    double x, y, width, height;
};

enum class Align { Left, Centre, Right };
enum class Orientation { Horizontal, Vertical };

class Painter {
public:
    Painter(QPainter& painter, Size size);

    int Width() const { return size_.width; }
    int Height() const { return size_.height; }
    Rect Bounds() const { return {0, 0, size_.width, size_.height}; }

    void Clear(Colour colour) { FillRect(Bounds(), colour); }
    void FillRect(RectF rect, Colour colour, double corner_radius = 0);
    void FillGradient(RectF rect, Colour from, Colour to, Orientation direction, double corner_radius = 0);
    void FillCircle(PointF centre, double radius, Colour colour);
    void FillGlow(PointF centre, double radius, Colour colour); // fades away towards the rim
    void FillPolygon(const std::vector<PointF>& corners, Colour colour);

    // An outline lies inside its rectangle. Lines have round ends and corners.
    void OutlineRect(RectF rect, Colour colour, double width = 1, double corner_radius = 0);
    void OutlineCircle(PointF centre, double radius, Colour colour, double width = 1);
    void Line(PointF from, PointF to, Colour colour, double width = 1);
    void Polyline(const std::vector<PointF>& points, Colour colour, double width = 1);
    void Curve(PointF from, PointF control1, PointF control2, PointF to, Colour colour, double width = 1);
    // Degrees, anticlockwise from three o'clock.
    void Arc(PointF centre, double radius, double start, double sweep, Colour colour, double width = 1);

    void SetFont(const Font& font);
    int TextWidth(std::string_view text) const;
    int TextHeight() const;
    void Text(PointF top_left, std::string_view text, Colour colour);
    // Centred from top to bottom, and shortened with an ellipsis where it does not fit.
    void TextIn(RectF box, std::string_view text, Colour colour, Align align = Align::Left);

    // Stretched to the box; unless `smooth`, every pixel stays a sharp block.
    void DrawPixels(RectF box, PixelView picture, bool smooth = false);

    // Draws in coordinates whose origin lies at `origin`, scaled and then turned clockwise.
    void Transformed(PointF origin, double scale, double degrees, const std::function<void()>& draw);
    void Clipped(RectF box, const std::function<void()>& draw);

private:
    QPainter& painter_;
    Size size_;
};

using PaintFunction = std::function<void(Painter&)>;

// The colour of selections and title bars.
Colour HighlightColour();
Colour WindowColour();

} // namespace ui
