/*
 * Draws shapes, text and pictures through a QPainter supplied by the caller, converting the
 * toolkit's points, rectangles and colours to Qt's. Drawing calls set the pen and brush they need,
 * so their order does not affect colours. The font does carry over: SetFont applies to later
 * measuring and text calls. Transformed and Clipped restore the painter's state after running
 * their callback. MakeIcon uses the same class to paint toolbar icons into pixmaps.
 */
#include "host/toolkit/painter.h"

#include "host/toolkit/menus.h"
#include "host/toolkit/qt/conversions.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <cmath>

namespace ui {
namespace {

QPointF At(PointF point)
{
    return {point.x, point.y};
}

QRectF Box(RectF rect)
{
    return {rect.x, rect.y, rect.width, rect.height};
}

QPolygonF Polygon(const std::vector<PointF>& points)
{
    QPolygonF polygon;
    for (const PointF& point : points)
        polygon.append(At(point));
    return polygon;
}

// Without NoPen, the pen of an earlier outline or text would be drawn around the shape.
void UseBrush(QPainter& painter, const QBrush& brush)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
}

void UsePen(QPainter& painter, Colour colour, double width, Qt::PenJoinStyle join = Qt::RoundJoin)
{
    painter.setPen(QPen(ToQt(colour), width, Qt::SolidLine, Qt::RoundCap, join));
    // Clears the brush of an earlier fill, which would otherwise colour the inside of the outline.
    painter.setBrush(Qt::NoBrush);
}

} // namespace

// The QPainter is used in place, not copied, so it must outlive this object and be active while
// drawing.
Painter::Painter(QPainter& painter, Size size) : painter_(painter), size_(size)
{
    painter_.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
}

void Painter::FillRect(RectF rect, Colour colour, double corner_radius)
{
    // fillRect ignores pen and brush, so square corners need no set-up.
    if (corner_radius <= 0)
        return painter_.fillRect(Box(rect), ToQt(colour));
    UseBrush(painter_, ToQt(colour));
    painter_.drawRoundedRect(Box(rect), corner_radius, corner_radius);
}

void Painter::FillGradient(RectF rect, Colour from, Colour to, Orientation direction, double corner_radius)
{
    const QRectF box = Box(rect);
    QLinearGradient gradient(box.topLeft(), direction == Orientation::Horizontal ? box.topRight() : box.bottomLeft());
    gradient.setStops({{0, ToQt(from)}, {1, ToQt(to)}});
    UseBrush(painter_, gradient);
    painter_.drawRoundedRect(box, corner_radius, corner_radius);
}

void Painter::FillCircle(PointF centre, double radius, Colour colour)
{
    UseBrush(painter_, ToQt(colour));
    painter_.drawEllipse(At(centre), radius, radius);
}

void Painter::FillGlow(PointF centre, double radius, Colour colour)
{
    QRadialGradient glow(At(centre), radius);
    // The outer stop is the same colour with an alpha of 0, so the glow fades in opacity without
    // changing hue.
    glow.setStops({{0, ToQt(colour)}, {1, QColor(colour.red, colour.green, colour.blue, 0)}});
    UseBrush(painter_, glow);
    painter_.drawEllipse(At(centre), radius, radius);
}

void Painter::FillPolygon(const std::vector<PointF>& corners, Colour colour)
{
    UseBrush(painter_, ToQt(colour));
    painter_.drawPolygon(Polygon(corners));
}

void Painter::OutlineRect(RectF rect, Colour colour, double width, double corner_radius)
{
    // A pen is centred on its path, so half its width would fall outside. With a width of 4, a 100
    // by 50 box is drawn as 96 by 46 from (2, 2), and the line's outer edge meets the box.
    // OutlineCircle has no such inset: radius 20 with width 4 reaches 22.
    const double inset = width / 2;
    UsePen(painter_, colour, width, Qt::MiterJoin);
    painter_.drawRoundedRect(Box(rect).adjusted(inset, inset, -inset, -inset), corner_radius, corner_radius);
}

void Painter::OutlineCircle(PointF centre, double radius, Colour colour, double width)
{
    UsePen(painter_, colour, width);
    painter_.drawEllipse(At(centre), radius, radius);
}

void Painter::Line(PointF from, PointF to, Colour colour, double width)
{
    UsePen(painter_, colour, width);
    painter_.drawLine(At(from), At(to));
}

void Painter::Polyline(const std::vector<PointF>& points, Colour colour, double width)
{
    UsePen(painter_, colour, width);
    painter_.drawPolyline(Polygon(points));
}

void Painter::Curve(PointF from, PointF control1, PointF control2, PointF to, Colour colour, double width)
{
    QPainterPath path(At(from));
    path.cubicTo(At(control1), At(control2), At(to));
    UsePen(painter_, colour, width);
    painter_.drawPath(path);
}

void Painter::Arc(PointF centre, double radius, double start, double sweep, Colour colour, double width)
{
    // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock, so a sweep
    // of 90 becomes 1440. Finer fractions are cut off.
    constexpr int kStepsPerDegree = 16;
    UsePen(painter_, colour, width);
    painter_.drawArc(QRectF(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius), int(start * kStepsPerDegree),
                     int(sweep * kStepsPerDegree));
}

void Painter::SetFont(const Font& font)
{
    painter_.setFont(ToQt(font));
}

int Painter::TextWidth(std::string_view text) const
{
    // Rounded up so that the result is enough room: 41.2 becomes 42.
    return int(std::ceil(QFontMetricsF(painter_.font()).horizontalAdvance(ToQt(text))));
}

int Painter::TextHeight() const
{
    return painter_.fontMetrics().height();
}

void Painter::Text(PointF top_left, std::string_view text, Colour colour)
{
    painter_.setPen(ToQt(colour));
    // drawText expects the baseline, so the ascent is added to let callers give the top of the
    // text.
    painter_.drawText(At(top_left) + QPointF(0, painter_.fontMetrics().ascent()), ToQt(text));
}

void Painter::TextIn(RectF box, std::string_view text, Colour colour, Align align)
{
    QString shown = ToQt(text);
    // Text that fits is left as it is; longer text is cut at the right and ends in an ellipsis.
    if (TextWidth(text) > box.width)
        shown = painter_.fontMetrics().elidedText(shown, Qt::ElideRight, int(box.width));
    painter_.setPen(ToQt(colour));
    painter_.drawText(Box(box), int(ToQt(align) | Qt::AlignVCenter) | Qt::TextSingleLine | Qt::TextDontClip, shown);
}

void Painter::DrawPixels(RectF box, PixelView picture, bool smooth)
{
    // The hint stays on the painter, so it is set both ways on each call.
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter_.drawImage(Box(box), ToQt(picture));
}

void Painter::Transformed(PointF origin, double scale, double degrees, const std::function<void()>& draw)
{
    painter_.save();
    // Points given by the callback are rotated, then scaled, then moved. With origin (100, 50),
    // scale 2 and 90 degrees, (5, 0) turns to (0, 5), grows to (0, 10) and lands at (100, 60).
    painter_.translate(At(origin));
    painter_.scale(scale, scale);
    painter_.rotate(degrees);
    draw();
    painter_.restore();
}

void Painter::Clipped(RectF box, const std::function<void()>& draw)
{
    painter_.save();
    // Intersecting keeps a nested clip inside the outer one, where replacing it would let the
    // inner drawing spill out.
    painter_.setClipRect(Box(box), Qt::IntersectClip);
    draw();
    painter_.restore();
}

Colour HighlightColour()
{
    return FromQt(QApplication::palette().highlight().color());
}

Colour WindowColour()
{
    return FromQt(QApplication::palette().window().color());
}

QIcon MakeIcon(const PaintFunction& paint)
{
    QIcon icon;
    // One pixmap per common display scale lets Qt choose a close match instead of stretching a
    // single size. The device is scaled to suit, so the paint function works in the same
    // kToolbarIconSize square each time.
    for (const double density : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        QPixmap pixmap(QSize(kToolbarIconSize, kToolbarIconSize) * density);
        // A new pixmap's contents are undefined until it is filled.
        pixmap.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is handed to the icon, as a
            // pixmap should not be copied while it is being painted on.
            QPainter device(&pixmap);
            device.scale(density, density);
            Painter painter(device, {kToolbarIconSize, kToolbarIconSize});
            paint(painter);
        }
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace ui
