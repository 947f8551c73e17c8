/*
 * Turns a statement's optional x, y, width and height into a checked rectangle inside a picture.
 * The constructor has no picture size yet, so it can refuse only negative corners; In settles the
 * rest once a decoder has supplied the size.
 */
#include "firmware/graphics/pictures/picture_window.h"

namespace fw {
namespace {

constexpr int kToTheEdge = -1;

} // namespace

WindowRequest::WindowRequest(const Arguments& args, int first)
    : x_(args.IntOr(first, 0)), y_(args.IntOr(first + 1, 0)), width_(args.IntOr(first + 2, kToTheEdge)),
      height_(args.IntOr(first + 3, kToTheEdge))
{
    if (x_ < 0 || y_ < 0)
        StandardError(Err::Coordinates);
}

Rect WindowRequest::In(PictureSize size) const
{
    const int64_t width = width_ == kToTheEdge ? size.width - x_ : width_;
    const int64_t height = height_ == kToTheEdge ? size.height - y_ : height_;
    // Comparing with what is left beyond the corner avoids a sum that could overflow.
    if (width <= 0 || height <= 0 || width > size.width - x_ || height > size.height - y_)
        StandardError(Err::Coordinates);
    return Rect::OfSize(static_cast<int>(x_), static_cast<int>(y_), width, height);
}

Rect WindowRequest::InBmp(FileReader& file) const
{
    const PictureSize size = decodeBMPheader(file);
    if (size.width <= 0 || size.height <= 0)
        error("Invalid BMP file");
    CheckBmpSize(size);
    return In(size);
}

} // namespace fw
