// The interpreter's picture files, by the toolkit's codecs.

#include "host/interpreter/graphics/picture_files.h"
#include "host/toolkit/picture.h"

namespace host {

// Converts between the interpreter's Picture and file bytes through the toolkit's codecs: decoding
// moves the pixel buffer out of the toolkit's picture instead of copying it, and bytes that give
// no picture come back as nullopt.
std::optional<Picture> DecodePictureFile(std::string_view bytes)
{
    std::optional<ui::Picture> decoded = ui::DecodePicture(bytes);
    if (!decoded)
        return std::nullopt;
    return Picture(decoded->size.width, decoded->size.height, std::move(decoded->pixels));
}

std::string EncodeBmpFile(const Picture& picture)
{
    return ui::EncodePicture({picture.Pixels(), {picture.Width(), picture.Height()}}, "BMP");
}

std::string EncodeJpegFile(const Picture& picture, int quality_percent)
{
    return ui::EncodePicture({picture.Pixels(), {picture.Width(), picture.Height()}}, "JPG", quality_percent);
}

} // namespace host
