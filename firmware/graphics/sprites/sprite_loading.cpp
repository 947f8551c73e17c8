// Sprite images from sprite files, arrays and picture files.
#include "common/text/ascii.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/pictures/picture_window.h"
#include "firmware/graphics/pictures/png_decoder.h"
#include "firmware/graphics/sprites/sprites.h"
#include "firmware/graphics/statements/shape_arguments.h"
#include "firmware/interpreter/basic.h"

#include <charconv>

namespace fw {
namespace {

// A sprite file is text: a line "width, count [, height]", then a line of hexadecimal digits for each row of each
// sprite. A line that starts with an apostrophe is a comment.
class SpriteFile {
public:
    static constexpr int kWidestSprite = 255;

    explicit SpriteFile(FileReader& file) : file_(file) {}

    bool AtEnd() { return file_.Peek() == FileReader::kEnd; }

    // Empty at the end of the file, and cut where no sprite could use more.
    std::string_view NextLine()
    {
        std::string_view line;
        do
            line = ReadLine();
        while (line.starts_with('\''));
        return line;
    }

private:
    std::string_view ReadLine()
    {
        size_t length = 0;
        int byte = file_.Get();
        for (; byte != FileReader::kEnd && byte != '\r' && byte != '\n'; byte = file_.Get()) {
            if (length < sizeof line_)
                line_[length++] = static_cast<char>(byte);
        }
        if (byte == '\r' && file_.Peek() == '\n')
            file_.Get();
        return {line_, length};
    }

    FileReader& file_;
    char line_[kWidestSprite];
};

// The next field of the header, 0 when there is none. Only literals: a data file must not be able to run anything.
int TakeHeaderField(std::string_view& header)
{
    constexpr std::string_view kSeparators = ", \t";
    header.remove_prefix(std::min(header.find_first_not_of(kSeparators), header.size()));
    if (header.empty() || header.starts_with('\''))
        return 0;
    std::string_view digits = header.substr(0, header.find_first_of(", \t'"));
    header.remove_prefix(digits.size());
    const bool is_hexadecimal = common::StartsWithIgnoringCase(digits, "&H");
    digits.remove_prefix(is_hexadecimal ? 2 : 0);
    int value = 0;
    const auto [end, fault] = std::from_chars(digits.begin(), digits.end(), value, is_hexadecimal ? 16 : 10);
    if (fault != std::errc() || end != digits.end())
        error("Invalid sprite file");
    return value;
}

void ReadSpriteFile(FileReader& reader, int first, const Palette& palette)
{
    SpriteFile file(reader);
    std::string_view header = file.NextLine();
    const int width = TakeHeaderField(header);
    const int count = TakeHeaderField(header);
    const int stated_height = TakeHeaderField(header);
    const int height = stated_height == 0 ? width : stated_height;
    if (width < 1 || width > SpriteFile::kWidestSprite || height < 1 || height > INT16_MAX || count < 1)
        error("Invalid sprite file");
    if (count > kMaxSprites + 1 - first)
        error("Maximum of % sprites", kMaxSprites);

    for (int number = first; number < first + count && !file.AtEnd(); ++number) {
        uint8_t* image = SpriteToFill(number, width, height).image;
        for (int y = 0; y < height; ++y) {
            const std::string_view line = file.NextLine();
            for (int x = 0; x < width; ++x) {
                const int digit = x < std::ssize(line) ? common::HexDigitValue(line[x]) : 0;
                SetNibble(image, y * width + x, RGB121(palette[std::max(digit, 0)]));
            }
        }
    }
}

// The 1-bit video mode lights every pixel that is not 0, so there brightness decides.
uint8_t SpriteValue(int colour)
{
    if (DISPLAY_TYPE != kMode1)
        return RGB121(colour);
    return RedOf(colour) + GreenOf(colour) + BlueOf(colour) > 383 ? 15 : 0;
}

int GetUnusedNumber(Text argument)
{
    const int number = GetBufferNumber(argument);
    if (HasSpriteImage(number))
        error("Buffer % in use", number);
    return number;
}

// The sprite exists only once `decode(RowSink)` has got through the file.
template <typename Decode, typename Convert>
void LoadWindow(int number, const Rect& window, Decode decode, Convert value_of)
{
    uint8_t* block = NewSpriteBlock(window.Width(), window.Height());
    decode([&](int y, PictureRow row) {
        return TakeWindowRow(window, y, row, [&](int i, uint32_t pixel) { SetNibble(block, i, value_of(pixel)); });
    });
    initSpriteBuff(number, window.Width(), window.Height(), block);
}

} // namespace

// SPRITE LOAD file$ [, [#]first [, palette]]; palette 0 has the legacy colour numbers, 1 the 4-bit values themselves
void loadsprite(Text text)
{
    const FormArguments args(text, 1, 3);
    char* name = args.FileName(0);
    const int first = args.Has(1) ? GetBufferNumber(args[1]) : 1;
    const Palette& palette = args.Ranged(2, 0, 1, 0) == 0 ? LDS1map : RGB121map;
    if (!ReadDataFile(name, ".spr", [&](FileReader& file) { ReadSpriteFile(file, first, palette); }))
        error("File not found");
}

// SPRITE LOADARRAY [#]n, width, height, colours()
void loadarray(Text text)
{
    const FormArguments args(text, 4);
    const int number = GetBufferNumber(args[0]);
    if (HasSpriteImage(number))
        error("Buffer already in use");
    const int width = args.Ranged(1, 1, HRes);
    const int height = args.Ranged(2, 1, VRes);
    const NumberArray array = parsenumberarray(args[3], {.argument = 4});
    if (array.count < width * height)
        error("Array Dimensions");
    const Series colours = array;
    uint8_t* image = SpriteToFill(number, width, height).image;
    for (int i = 0; i < width * height; ++i)
        SetNibble(image, i, RGB121(colours[i]));
}

// SPRITE LOADBMP [#]n, file$ [, x [, y [, width [, height]]]]
void LoadSpriteFromBmp(Text text)
{
    const Arguments args(text, 1, 6);
    const int number = GetUnusedNumber(args[0]);
    char* name = args.FileName(1);
    const WindowRequest request(args, 2);
    ReadDataFile(name, ".bmp", [&](FileReader& file) {
        LoadWindow(
            number, request.InBmp(file), [&](RowSink sink) { decodeBMP(file, RowOrder::TopFirst, sink); },
            [](uint32_t pixel) { return SpriteValue(ColourOf(pixel)); });
    });
}

// SPRITE LOADPNG [#]n, file$ [, transparent [, alpha cut-off [, x [, y [, width [, height]]]]]]
// A negative `transparent` makes the transparent parts 0, and keeps black visible as the value without its sign.
void LoadSpriteFromPng(Text text)
{
    const Arguments args(text, 1, 8);
    const int number = GetUnusedNumber(args[0]);
    char* name = args.FileName(1);
    const auto transparent = static_cast<int>(args.Int(2, -15, 15, 0));
    const int64_t cut_off = args.Int(3, 1, 254, 30);
    const WindowRequest request(args, 4);
    const auto value_of = [&](uint32_t pixel) {
        if (AlphaOf(pixel) <= cut_off)
            return SpriteValue(RGB121map[std::max(transparent, 0)]);
        const uint8_t value = SpriteValue(ColourOf(pixel));
        return value == 0 && transparent < 0 ? static_cast<uint8_t>(-transparent) : value;
    };
    ReadDataFile(name, ".png", [&](FileReader& file) {
        PngDecoder decoder(file);
        const Rect window = request.In(decoder.size());
        if (window.Width() > HRes || window.Height() > VRes)
            error("Image too large");
        LoadWindow(
            number, window, [&](RowSink sink) { decoder.DecodeRows(sink); }, value_of);
    });
}

} // namespace fw
