// Picture files on the simulated drives.
#pragma once

#include "host/devices/models/display/picture.h"

#include <optional>
#include <string>

namespace host {

// BMP, JPEG or PNG, told by the contents. The pixels are 0xAARRGGBB; a picture without alpha is opaque throughout.
// These two are the frontend's: the codecs come with the toolkit.
std::optional<Picture> DecodePictureFile(std::string_view bytes);
std::string EncodeBmpFile(const Picture& picture);
std::string EncodeJpegFile(const Picture& picture, int quality_percent);

// A file that SPRITE or BLIT is to load.
struct GraphicsFile {
    std::string name; // as the program gave it, with its extension
    std::string contents;
};

// These raise the errors of the statement whose words are `statement`, such as "BLIT LOAD". The extension, with its
// dot, goes on a name whose last part has none.
std::optional<GraphicsFile> ReadGraphicsFile(std::string_view statement, std::string name, std::string_view extension);
std::optional<Picture> ReadPictureFile(std::string_view statement, std::string name, std::string_view extension);

// The part of a picture file that "x, y, w, h" names; a size below 1 reaches to the edge.
std::optional<Picture> ReadPicturePart(std::string_view statement, std::string name, Area part);

} // namespace host
