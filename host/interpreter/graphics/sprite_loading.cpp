// The forms of SPRITE that give sprites their pixels. A failure leaves every sprite as it was.

#include "common/text/split.h"
#include "host/devices/models/display/colour_modes.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/graphics/arguments.h"
#include "host/interpreter/graphics/picture_files.h"
#include "host/interpreter/graphics/sprites.h"

#include <charconv>

namespace host {
namespace {

// Far beyond any display, and small enough for all 64 sprites to be so large at once.
bool RequireRoomFor(int64_t width, int64_t height)
{
    constexpr int64_t kMaxSpritePixels = 1 << 22;
    // Dividing avoids the overflow that width * height could have, but needs a height of at least
    // 1. With a height of 1024, widths up to 4096 pass.
    return Require(width <= kMaxSpritePixels / height, kNotEnoughMemory);
}

// "[#]n, file$"
std::pair<int, std::string> ScanSpriteAndFile(const std::string& statement)
{
    const int number = ScanSpriteNumber();
    ReadComma("Use " + statement + " [#]n, file$ ...");
    return {number, EvalUtf8String()};
}

// A sprite file: the line "width, count [, height]", then a line of palette digits for each row of each sprite.
class SpriteFile {
public:
    explicit SpriteFile(const std::string& text)
    {
        for (const std::string& line : common::SplitLines(text)) {
            const std::string_view content = common::Trim(line);
            // Lines beginning with an apostrophe are dropped anywhere, blank ones only before the
            // header. A later blank line is a row without digits. The line is kept untrimmed
            // because leading blanks hold pixel positions.
            if (!content.starts_with('\'') && !(content.empty() && lines_.empty()))
                lines_.push_back(line);
        }
        if (HasHeader()) {
            const std::vector<std::string> fields = common::Split(lines_[0], ',');
            width = Field(fields, 0);
            count = Field(fields, 1);
            // Without a third field the sprites are square.
            height = fields.size() > 2 ? Field(fields, 2) : width;
        }
    }

    // Must be true before the row counts are used, since they subtract the header from the number
    // of lines.
    bool HasHeader() const { return !lines_.empty(); }

    // An index of -1 asks for no rows at all and is true for any file with a header;
    // LoadSpriteFile relies on this for its first sprite.
    bool HasAllRowsOf(int64_t index) const { return std::ssize(lines_) - 1 >= (index + 1) * height; }

    // A sprite that has at least begun counts.
    int64_t SpritesPresent() const { return std::min<int64_t>((lines_.size() - 1 + height - 1) / height, count); }

    // Rows that the file lacks are black.
    Picture Sprite(int64_t index) const
    {
        Picture picture(width, height);
        for (size_t y = 0, line = 1 + index * height; y < static_cast<size_t>(height) && line < lines_.size();
             ++y, ++line) {
            const std::string& row = lines_[line];
            for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
                const int digit = x < row.size() ? common::HexDigitValue(row[x]) : -1;
                // Characters that are not hex digits and columns beyond the end of a short line
                // take the see-through colour.
                picture.Plot(x, y, digit >= 0 ? Rgb121PaletteColour(digit) : g_SpriteSettings.see_through);
            }
        }
        return picture;
    }

    int64_t width = 0;
    int64_t height = 0;
    int64_t count = 0;

private:
    static int64_t Field(const std::vector<std::string>& fields, size_t index)
    {
        // Trimmed because std::from_chars does not skip blanks. A missing or unreadable field
        // leaves 0, which LoadSpriteFile refuses.
        const std::string_view text = index < fields.size() ? common::Trim(fields[index]) : "";
        double value = 0;
        std::from_chars(text.begin(), text.end(), value);
        return ToCoordinate(value);
    }

    std::vector<std::string> lines_;
};

void LoadSpriteFile(const GraphicsFile& source, int first)
{
    const SpriteFile file(source.contents);
    const std::string count = std::to_string(file.count);
    // Every check comes before the first sprite is replaced. The order matters: RequireRoomFor
    // divides by the height, which must be known to be 1 or more. Six sprites from 60 would end at
    // 65 and are refused, while five just fit.
    if (!file.HasHeader() ||
        !Require(file.width >= 1 && file.height >= 1 && file.count >= 1,
                 "SPRITE LOAD: the first line of " + source.name + " must be width, count [, height]") ||
        !Require(first + file.count - 1 <= kSpriteCount,
                 "SPRITE LOAD: " + count + " sprites from " + std::to_string(first) + " goes past 64") ||
        !RequireRoomFor(file.width, file.height))
        return;

    // Goes on only while the sprite before is complete. With a height of 8 and 10 rows, the first
    // sprite is whole, the second has 2 rows and is black below, and a third is not touched.
    for (int64_t index = 0; index < file.count && file.HasAllRowsOf(index - 1); ++index)
        LoadSpriteFromImage(first + index, file.Sprite(index));
    // A short file is only a notice on the console, not an error: the sprites loaded so far stay.
    if (!file.HasAllRowsOf(file.count - 1))
        ConsolePrint("(SPRITE LOAD: " + source.name + " has " + std::to_string(file.SpritesPresent()) + " of " + count +
                     " sprites)");
}

} // namespace

// READ [#]n, x, y, w, h
void SpriteRead()
{
    const int number = ScanSpriteNumber();
    Area area;
    // The area must lie wholly inside the picture; it is not cut to fit.
    if (ScanCoordinates({&area.x, &area.y, &area.width, &area.height}) && ExpectStatementEnd() &&
        Require(DrawingPicture().Holds(area), "SPRITE READ: the area is outside the screen"))
        LoadSpriteFromImage(number, DrawingPicture().Copy(area));
}

// LOADARRAY [#]n, w, h, array%()
void SpriteLoadArray()
{
    const int number = ScanSpriteNumber();
    int64_t width, height;
    if (!ScanCoordinates({&width, &height}) || !ExpectCommaOrError("Use SPRITE LOADARRAY [#]n, w, h, array%()"))
        return;
    const ArrayRef array = ScanArrayArgument();
    // The size is checked before the picture is allocated, and the lower limit before
    // RequireRoomFor divides by the height.
    if (!ExpectStatementEnd() ||
        !Require(width >= 1 && height >= 1, "SPRITE LOADARRAY: width and height must be 1 or more") ||
        !RequireRoomFor(width, height))
        return;
    Picture picture(width, height);
    // Takes the elements in the order of the picture's pixels, dropping any fraction.
    for (int64_t i = 0; Pixel & pixel : picture.Pixels())
        pixel = TruncateToInteger(FindArrayElementVar(array, i++));
    LoadSpriteFromImage(number, std::move(picture));
}

// LOADBMP [#]n, file$ [, x, y, w, h]
void SpriteLoadBmp()
{
    const auto [number, name] = ScanSpriteAndFile("SPRITE LOADBMP");
    Area part;
    if (!ScanOptionalCoordinates({&part.x, &part.y, &part.width, &part.height}) || !ExpectStatementEnd())
        return;
    // The size is known only once the picture has been read, so the limit is tested here and not
    // among the arguments.
    if (auto picture = ReadPicturePart("SPRITE LOADBMP", name, part);
        picture && RequireRoomFor(picture->Width(), picture->Height()))
        LoadSpriteFromImage(number, std::move(*picture));
}

// LOADPNG [#]n, file$ [, colour, threshold]: pixels with less alpha than the threshold take the colour.
void SpriteLoadPng()
{
    const auto [number, name] = ScanSpriteAndFile("SPRITE LOADPNG");
    int64_t colour = 0, threshold = 20;
    if (!ScanOptionalCoordinates({&colour, &threshold}) || !ExpectStatementEnd())
        return;
    std::optional<Picture> picture = ReadPictureFile("SPRITE LOADPNG", name, ".png");
    if (!picture || !RequireRoomFor(picture->Width(), picture->Height()))
        return;
    // The top byte of each pixel is its alpha. With the default of 20, an alpha of 19 is replaced
    // and 20 is kept. Limiting the threshold to 255 means that fully opaque pixels are always
    // kept. Those kept lose their alpha byte, as sprites hold plain colours.
    for (Pixel& pixel : picture->Pixels())
        pixel = pixel >> 24 < std::min<int64_t>(threshold, 255) ? MapPaletteIndex(colour) : pixel & kWhitePixel;
    LoadSpriteFromImage(number, std::move(*picture));
}

// LOAD file$ [, first [, ignored]]
void SpriteLoadFile()
{
    const std::string name = EvalUtf8String();
    // The third argument is scanned so that programs which pass it still run, but its value is not
    // used.
    int64_t first = 1, ignored = 0;
    if (!ScanOptionalCoordinates({&first, &ignored}) || !ExpectStatementEnd() ||
        !Require(first >= 1 && first <= kSpriteCount, "SPRITE LOAD: the first sprite must be 1 to 64"))
        return;
    // Without a file there is nothing to load, and the sprites stay as they were.
    if (const std::optional<GraphicsFile> file = ReadGraphicsFile("SPRITE LOAD", name, ".spr"))
        LoadSpriteFile(*file, first);
}

} // namespace host
