/*
 * Converts between the program's pixel arrays and QImage, and builds decoding, encoding and
 * scaling on those two conversions. A picture that cannot be converted becomes a null QImage, on
 * which saving fails, so EncodePicture then returns an empty string.
 */
#include "host/toolkit/picture.h"

#include "host/toolkit/qt/conversions.h"

#include <QBuffer>

namespace ui {

QImage ToQt(PixelView picture)
{
    const auto [width, height] = picture.size;
    // The product is taken in size_t, as a large width times height could overflow an int.
    if (width <= 0 || height <= 0 || picture.pixels.size() < size_t(width) * height)
        return {};
    // Qt needs the high byte set, even in a format without transparency.
    QImage image(width, height, QImage::Format_RGB32);
    std::ranges::transform(picture.pixels.first(size_t(width) * height), reinterpret_cast<uint32_t*>(image.bits()),
                           [](uint32_t pixel) { return pixel | 0xFF000000; });
    return image;
}

Picture FromQt(const QImage& image)
{
    // At 32 bits a pixel Qt pads no row, so the pixels can be copied as one run.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const auto* pixels = reinterpret_cast<const uint32_t*>(argb.constBits());
    return {{pixels, pixels + size_t(argb.width()) * argb.height()}, FromQt(argb.size())};
}

std::optional<Picture> DecodePicture(std::string_view bytes)
{
    const QImage image = QImage::fromData(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (image.isNull())
        return std::nullopt;
    return FromQt(image);
}

std::string EncodePicture(PixelView picture, const char* format, int quality)
{
    QBuffer file;
    return ToQt(picture).save(&file, format, quality) ? file.data().toStdString() : std::string();
}

Picture ScalePicture(PixelView picture, Size size)
{
    return FromQt(ToQt(picture).scaled(ToQt(size), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace ui
