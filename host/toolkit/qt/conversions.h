// Between the toolkit's values and Qt's.
#pragma once

#include "host/toolkit/painter.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QRect>
#include <QString>

namespace ui {

// Goes by the length, so the text needs no closing zero and may be part of a longer string. Bytes
// that are not valid UTF-8 become replacement characters.
inline QString ToQt(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

inline std::string FromQt(const QString& text)
{
    return text.toStdString();
}

inline QColor ToQt(Colour colour)
{
    return {colour.red, colour.green, colour.blue, colour.alpha};
}

// rgb() reports the colour as opaque, so transparency does not survive the way to Qt and back.
inline Colour FromQt(const QColor& colour)
{
    return Colour::FromRgb(colour.rgb());
}

inline QPoint ToQt(Point point)
{
    return {point.x, point.y};
}

inline Point FromQt(QPoint point)
{
    return {point.x(), point.y()};
}

inline QSize ToQt(Size size)
{
    return {size.width, size.height};
}

inline Size FromQt(QSize size)
{
    return {size.width(), size.height()};
}

inline QRect ToQt(Rect rect)
{
    return {rect.x, rect.y, rect.width, rect.height};
}

// Uses width and height rather than right() and bottom(), which in Qt lie one pixel short of x +
// width and y + height.
inline Rect FromQt(const QRect& rect)
{
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

inline Qt::Orientation ToQt(Orientation orientation)
{
    return orientation == Orientation::Horizontal ? Qt::Horizontal : Qt::Vertical;
}

// Horizontal only; a caller that cares about the vertical placement must add its own flag.
inline Qt::Alignment ToQt(Align align)
{
    return align == Align::Left ? Qt::AlignLeft : align == Align::Right ? Qt::AlignRight : Qt::AlignHCenter;
}

QFont ToQt(const Font& font);

// Null when there are too few pixels.
QImage ToQt(PixelView picture);
Picture FromQt(const QImage& image);

QIcon MakeIcon(const PaintFunction& paint);

} // namespace ui
