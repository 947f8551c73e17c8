/*
 * Reads and writes picture files for the graphics statements. One path serves SPRITE and BLIT, the
 * other LOAD and FLASH LOAD IMAGE: both complete the name, resolve it to a path, read the contents
 * and leave the format to the decoder. A step that fails raises its error and ends in an empty
 * optional, so the caller just returns. The two paths differ in what counts as an extension and in
 * the words of their errors. The statements read all their arguments before they touch a file.
 */
#include "host/interpreter/graphics/picture_files.h"

#include "common/text/split.h"
#include "host/devices/models/display/colour_modes.h"
#include "host/devices/models/frontend.h"
#include "host/interpreter/graphics/arguments.h"
#include "host/interpreter/graphics/statements.h"
#include "host/interpreter/storage/drive_paths.h"
#include "platform/files.h"

namespace host {
namespace {

// The rule of SAVE IMAGE and LOAD, which also stops at a blank and takes no hidden file's dot for an extension.
bool HasPictureExtension(std::string_view name)
{
    // "pic.old 2" ends the search at its blank and becomes "pic.old 2.bmp", and "art/.pic" becomes
    // "art/.pic.bmp". A dot that opens the whole name does count.
    const size_t mark = name.find_last_of(". /\\");
    return mark != name.npos && name[mark] == '.' && (mark == 0 || (name[mark - 1] != '/' && name[mark - 1] != '\\'));
}

bool LastPartHasDot(std::string_view name)
{
    // A blank does not matter here, unlike in HasPictureExtension: "pic.old 2" stays as it is,
    // while "v1.2/pic" gets the extension because its slash comes last.
    const size_t mark = name.find_last_of("./\\");
    return mark != name.npos && name[mark] == '.';
}

std::string CannotRead(std::string_view statement, const std::string& name)
{
    return std::string(statement) + ": Quillon can't read " + name;
}

void DropAlpha(Picture& picture)
{
    for (Pixel& pixel : picture.Pixels())
        pixel &= kWhitePixel;
}

Pixel OverBlack(Pixel pixel)
{
    // Each channel is scaled by alpha / 255 and rounded down, and the top byte ends as 0:
    // 0x80FF4000 gives 255 * 128 / 255 = 128 and 64 * 128 / 255 = 32, so 0x00802000.
    Pixel blended = 0;
    for (const int shift : {0, 8, 16})
        blended |= (pixel >> shift & 0xFF) * (pixel >> 24) / 0xFF << shift;
    return blended;
}

// For LOAD and FLASH LOAD IMAGE. The name gets its extension.
std::optional<Picture> ReadNamedPicture(std::string& name, std::string_view default_extension)
{
    if (!HasPictureExtension(name))
        name.append(".").append(default_extension);
    const std::string path = ResolveBasicPath(name);
    if (ErrorPending() || !Require(platform::IsFile(path), "Cannot find " + name + " on drive A:"))
        return std::nullopt;
    // A failed read reaches the decoder as empty contents, so it has no message of its own.
    std::optional<Picture> picture = DecodePictureFile(platform::ReadFile(path).value_or(""));
    RaiseUnless(picture.has_value(),
            "Cannot read " + name + " (not a " + common::UpperCase(default_extension) + " picture?)");
    return picture;
}

} // namespace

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
    RaiseUnless(picture.has_value(), CannotRead(statement, file->name));
    return picture;
}

std::optional<Picture> ReadPicturePart(std::string_view statement, std::string name, Area part)
{
    std::optional<Picture> picture = ReadPictureFile(statement, std::move(name), ".bmp");
    if (!picture)
        return std::nullopt;
    // Open sizes must be settled before the area is checked: in a picture 320 wide, x = 100 with
    // width 0 gives 220.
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
    // The display's bounds are the defaults, though the pixels come from the current drawing
    // target.
    Area area = PictureOf(Surface::Display).Bounds();
    if (!ScanOptionalCoordinates({&area.x, &area.y, &area.width, &area.height}) || !RequireDisplay())
        return;
    if (!HasPictureExtension(name))
        name += ".bmp";
    const std::string path = ResolveBasicPath(name);

    // Only the corner moves, not the size: x = -10 with w = 50 becomes x = 0 with w still 50.
    area.x = std::max<int64_t>(area.x, 0);
    area.y = std::max<int64_t>(area.y, 0);
    const Picture part = PictureOf(g_DisplayState.DrawTarget).Copy(area);
    if (!Require(part.Exists(), "SAVE IMAGE: the area is outside the screen"))
        return;
    // An empty encoding counts as a failure and stops the && before the write.
    const std::string bytes = EncodeBmpFile(part);
    RaiseUnless(!bytes.empty() && platform::WriteFileAtomically(path, bytes), "Cannot write " + name);
}

// LOAD IMAGE | BMP | JPG | PNG file$ [, x [, y]]
void LoadImageFile(std::string_view default_extension)
{
    std::string name = EvalUtf8String();
    int64_t x = 0, y = 0;
    if (!ScanOptionalCoordinates({&x, &y}) || !RequireDisplay())
        return;
    if (std::optional<Picture> picture = ReadNamedPicture(name, default_extension)) {
        DropAlpha(*picture);
        DrawingPicture().Draw(*picture, x, y);
    }
}

// FLASH LOAD IMAGE n, file$ [, O]. A slot holds 16 colours, and what is see-through in the file is black there.
void StmtFlashLoadImage()
{
    const int64_t slot = EvalInteger();
    ReadComma("Use FLASH LOAD IMAGE n, file$ [, O]");
    std::string name = EvalUtf8String();
    if (AcceptText(","))
        ScanName();
    if (!ExpectStatementEnd() ||
        !Require(slot >= 1 && slot <= kFlashImageSlots, "FLASH LOAD IMAGE: the slot must be 1 to 3"))
        return;
    std::optional<Picture> picture = ReadNamedPicture(name, "bmp");
    if (!picture)
        return;
    // Blending comes first because the 16-colour index has no room for alpha.
    for (Pixel& pixel : picture->Pixels())
        pixel = Rgb121PaletteColour(common::PackRgb121(OverBlack(pixel)));
    AddSimulationLogLine("FLASH LOAD IMAGE " + std::to_string(slot) + ", " + name + " (" +
                         std::to_string(picture->Width()) + " x " + std::to_string(picture->Height()) + ")");
    // Stored last, so a load that fails leaves the slot's earlier picture in place.
    g_FlashImageSlots[slot] = std::move(*picture);
}

} // namespace host
