#include "host/interpreter/graphics/picture_files.h"

#include "common/text/split.h"
#include "host/interpreter/graphics/arguments.h"
#include "host/interpreter/graphics/statements.h"
#include "host/pending/files.h"
#include "platform/files.h"

namespace host {
namespace {

// The rule of SAVE IMAGE and LOAD, which also stops at a blank and takes no hidden file's dot for an extension.
bool HasPictureExtension(std::string_view name)
{
    const size_t mark = name.find_last_of(". /\\");
    return mark != name.npos && name[mark] == '.' && (mark == 0 || (name[mark - 1] != '/' && name[mark - 1] != '\\'));
}

bool LastPartHasDot(std::string_view name)
{
    const size_t mark = name.find_last_of("./\\");
    return mark != name.npos && name[mark] == '.';
}

std::string CannotRead(std::string_view statement, const std::string& name)
{
    return std::string(statement) + ": Quillon can't read " + name;
}

} // namespace

void DropAlpha(Picture& picture)
{
    for (Pixel& pixel : picture.Pixels())
        pixel &= kWhitePixel;
}

std::optional<Picture> ReadOpaquePicture(const std::string& pc_path)
{
    std::optional<Picture> picture = DecodePictureFile(platform::ReadFile(pc_path).value_or(""));
    if (picture)
        DropAlpha(*picture);
    return picture;
}

std::optional<GraphicsFile> ReadGraphicsFile(std::string_view statement, std::string name, std::string_view extension)
{
    if (!LastPartHasDot(name))
        name += extension;
    const std::string path = ResolveBasicPath(name);
    if (ErrorPending() || !Require(platform::IsFile(path), "File not found: " + name))
        return std::nullopt;
    std::optional<std::string> contents = platform::ReadFile(path);
    if (!Require(contents.has_value(), CannotRead(statement, name)))
        return std::nullopt;
    return GraphicsFile{name, std::move(*contents)};
}

std::optional<Picture> ReadPictureFile(std::string_view statement, std::string name, std::string_view extension)
{
    const std::optional<GraphicsFile> file = ReadGraphicsFile(statement, std::move(name), extension);
    if (!file)
        return std::nullopt;
    std::optional<Picture> picture = DecodePictureFile(file->contents);
    Require(picture.has_value(), CannotRead(statement, file->name));
    return picture;
}

std::optional<Picture> ReadPicturePart(std::string_view statement, std::string name, Area part)
{
    std::optional<Picture> picture = ReadPictureFile(statement, std::move(name), ".bmp");
    if (!picture)
        return std::nullopt;
    if (part.width < 1)
        part.width = picture->Width() - part.x;
    if (part.height < 1)
        part.height = picture->Height() - part.y;
    if (!Require(picture->Holds(part), std::string(statement) + ": the area is outside the picture"))
        return std::nullopt;
    DropAlpha(*picture);
    return picture->Copy(part);
}

// SAVE IMAGE file$ [, x [, y [, w [, h]]]]
void SaveImageBmp()
{
    std::string name = EvalUtf8String();
    Area area = PictureOf(Surface::Display).Bounds();
    if (!ScanOptionalCoordinates({&area.x, &area.y, &area.width, &area.height}) || !RequireDisplay())
        return;
    if (!HasPictureExtension(name))
        name += ".bmp";
    const std::string path = ResolveBasicPath(name);

    area.x = std::max<int64_t>(area.x, 0);
    area.y = std::max<int64_t>(area.y, 0);
    const Picture part = PictureOf(g_DisplayState.DrawTarget).Copy(area);
    if (!Require(part.Exists(), "SAVE IMAGE: the area is outside the screen"))
        return;
    const std::string bytes = EncodeBmpFile(part);
    Require(!bytes.empty() && platform::WriteFileAtomically(path, bytes), "Cannot write " + name);
}

// LOAD IMAGE | BMP | JPG | PNG file$ [, x [, y]]
void LoadImageFile(std::string_view default_extension)
{
    std::string name = EvalUtf8String();
    int64_t x = 0, y = 0;
    if (!ScanOptionalCoordinates({&x, &y}) || !RequireDisplay())
        return;
    if (!HasPictureExtension(name))
        name.append(".").append(default_extension);
    const std::string path = ResolveBasicPath(name);
    if (ErrorPending() || !Require(platform::IsFile(path), "Cannot find " + name + " on drive A:"))
        return;
    const std::optional<Picture> picture = ReadOpaquePicture(path);
    if (Require(picture.has_value(), "Cannot read " + name + " (not a " + common::UpperCase(default_extension) + " picture?)"))
        DrawingPicture().Draw(*picture, x, y);
}

} // namespace host
