// LOAD IMAGE, LOAD BMP, LOAD JPG and LOAD PNG.
#include "firmware/graphics/display.h"
#include "firmware/graphics/pictures/bmp_decoder.h"
#include "firmware/graphics/pictures/dither.h"
#include "firmware/graphics/pictures/jpeg_decoder.h"
#include "firmware/graphics/pictures/picture_statements.h"
#include "firmware/graphics/pictures/png_decoder.h"
#include "firmware/graphics/scratch.h"
#include "firmware/interpreter/basic.h"
#include "firmware/devices/keyboard/ps2_keyboard.h"
#include "firmware/sound/player.h"

#include <bit>

namespace fw {
namespace {

// Which part of a picture is drawn, and where: its pixel `start` goes to `place`.
class Placement {
public:
    // What remains of the picture after `start` is laid at `place` and cut to the display. With
    // 100 columns, start.x = 10 and place.x = -5, columns 15 to 99 stay visible on a wide enough
    // display: FirstColumn() is 15 and Width() 85.
    Placement(PictureSize size, Point start, Point place)
        : start_(start), place_(place),
          visible_(Rect::OfSize(place.x, place.y, size.width - start.x, size.height - start.y).ClippedTo(DisplayArea()))
    {
    }

    bool IsEmpty() const { return visible_.IsEmpty(); }

    // These count in the picture, and need a placement that is not empty.
    int FirstColumn() const { return start_.x + (visible_.left - place_.x); }
    int FirstRow() const { return start_.y + (visible_.top - place_.y); }
    int LastRow() const { return FirstRow() + visible_.Height() - 1; }
    int Width() const { return visible_.Width(); }

    bool Shows(int row) const { return !IsEmpty() && row >= FirstRow() && row <= LastRow(); }
    Rect OnDisplay(int row) const { return visible_.Row(visible_.top + row - FirstRow()); }

private:
    Point start_;
    Point place_;
    Rect visible_;
};

Point GetPoint(const Arguments& args, int n)
{
    return {static_cast<int>(args.IntOr(n, 0)), static_cast<int>(args.IntOr(n + 1, 0))};
}

void ReadAndDisplayBMP(FileReader& file, int dither_mode, Point start, Point place)
{
    const PictureSize size = decodeBMPheader(file);
    // A size of zero is how decodeBMPheader reports a file that it does not accept.
    if (size.width == 0 || size.height == 0)
        error("BMP: Invalid file signature (not a BMP file)");
    CheckBmpSize(size);
    const Placement placement(size, start, place);
    // Holds a whole picture row, not just the visible part, since dithering carries errors in from
    // the columns beside it.
    const std::span<uint8_t> pixels = TakeScratch<uint8_t>(size.width * kBytesPerPixel);
    Ditherer ditherer(dither_mode, size.width, 2);
    // Dithering passes errors downwards and so needs the top row first; otherwise rows are drawn
    // in the order the file has them. The callback never stops the decoding, because in stored
    // order a visible row can follow a hidden one.
    decodeBMP(file, dither_mode == kNoDither ? RowOrder::AsStored : RowOrder::TopFirst, [&](int y, PictureRow row) {
        if (placement.Shows(y)) {
            for (int x = 0; x < size.width; ++x)
                StorePixel(pixels.data(), x, ColourOf(row[x]));
            ditherer.DitherRow(pixels.data());
            WriteRect(placement.OnDisplay(y), &pixels[placement.FirstColumn() * kBytesPerPixel]);
        }
        return true;
    });
}

// One row of MCUs.
struct JpegBand {
    uint8_t* pixels;
    Rect area; // in the picture

    uint8_t* At(int x, int y) const { return pixels + area.IndexOf(x, y) * kBytesPerPixel; }

    // Averages the part of the block that lies in the band, rounding to nearest: a sum of 10 over
    // 4 pixels gives (10 + 2) / 4 = 3. The block must overlap the band, or count would be 0.
    int MeanColour(const Rect& block) const
    {
        const Rect inside = block.ClippedTo(area);
        int sums[kBytesPerPixel] = {};
        ForEachPixelOf(inside, [&](int x, int y) {
            for (int channel = 0; channel < kBytesPerPixel; ++channel)
                sums[channel] += At(x, y)[channel];
        });
        const auto mean = [count = inside.PixelCount()](int sum) { return (sum + count / 2) / count; };
        return rgb(mean(sums[2]), mean(sums[1]), mean(sums[0]));
    }
};

struct JpegView {
    Point place;
    Point start;
    int scale; // the picture is shrunk by this
};

// Draws one display row for each row of squares of `scale` pixels, each square averaged to one
// pixel. MCUs are 8 or 16 high and the scale divides 8, so no square reaches into the next band.
// Squares at the picture's bottom may be cut short and are averaged from the rows there are.
void DrawJpegBand(const JpegBand& band, const JpegView& view, std::span<uint8_t> line)
{
    const int width = static_cast<int>(line.size()) / kBytesPerPixel;
    for (int y = band.area.top; y <= band.area.bottom; y += view.scale) {
        // The squares lie on multiples of the scale, not on start.y: with start.y = 3 and a scale
        // of 4, y = 0 is skipped, y = 4 goes to the first row and y = 8 to the second.
        const int display_row = view.place.y + (y - view.start.y) / view.scale;
        if (y < view.start.y || display_row >= VRes || width == 0)
            continue;
        for (int x = 0; x < width; ++x)
            StorePixel(line.data(), x,
                       band.MeanColour(Rect::OfSize(view.start.x + x * view.scale, y, view.scale, view.scale)));
        WriteRect(Rect::OfSize(view.place.x, display_row, width, 1), line.data());
    }
}

JpegStatus pjpeg_need_bytes_callback(uint8_t* buffer, unsigned wanted, unsigned& count, void* user)
{
    count = static_cast<unsigned>(static_cast<FileReader*>(user)->ReadSome({buffer, wanted}));
    return count == 0 ? JpegStatus::ReadError : JpegStatus::Ok;
}

JpegImageInfo OpenJpeg(FileReader& file, Point start)
{
    JpegImageInfo info;
    const JpegStatus status = pjpeg_decode_init(info, pjpeg_need_bytes_callback, &file);
    if (status == JpegStatus::UnsupportedMode)
        error("Progressive JPEG files are not supported");
    if (status != JpegStatus::Ok)
        error("pjpeg_decode_init() failed with status %", status);
    // The start can be checked only now, as the size comes from the file's header.
    if (start.x < 0 || start.x >= info.size.width)
        StandardError(Err::OutOfRange, start.x, 0, info.size.width - 1);
    if (start.y < 0 || start.y >= info.size.height)
        StandardError(Err::OutOfRange, start.y, 0, info.size.height - 1);
    return info;
}

// Decodes a row of MCUs into `band`; false at the end of the picture.
bool DecodeMcuRow(const JpegImageInfo& info, const JpegBand& band)
{
    for (int column = 0; column < info.mcus_per_row; ++column) {
        CheckAudio();
        if (const JpegStatus status = pjpeg_decode_mcu(); status == JpegStatus::NoMoreBlocks)
            return false;
        else if (status != JpegStatus::Ok)
            error("pjpeg_decode_mcu() failed with status %", status);
        // The full MCU may stick out past the picture; the clipping below keeps the repeated edge
        // pixels out of the band.
        const Rect mcu = Rect::OfSize(column * info.mcu_width, band.area.top, info.mcu_width, info.mcu_height);
        const int blocks_across = info.mcu_width / kJpegBlockSide;
        ForEachPixelOf(mcu.ClippedTo(band.area), [&](int x, int y) {
            const int across = x - mcu.left, down = y - mcu.top;
            // Follows the block layout of JpegImageInfo: in a 16 x 16 MCU, across = 9 and down = 2
            // lie in block 1, at 64 + 2 * 8 + 1 = 81. The colours must be copied before the next
            // pjpeg_decode_mcu, which overwrites them.
            const int block = down / kJpegBlockSide * blocks_across + across / kJpegBlockSide;
            const int index = block * kJpegBlockPixels + down % kJpegBlockSide * kJpegBlockSide + across % kJpegBlockSide;
            StorePixel(band.At(x, y), 0, rgb(info.red[index], info.green[index], info.blue[index]));
        });
    }
    return true;
}

void DrawJpeg(FileReader& file, int dither_mode, const JpegView& view)
{
    const JpegImageInfo info = OpenJpeg(file, view.start);
    const PictureSize size = info.size;
    uint8_t* pixels = TakeScratch<uint8_t>(size.width * kBytesPerPixel * info.mcu_height).data();
    // Columns that do not fill a square are dropped: 101 columns at a scale of 4 give 25. Fewer
    // columns than the scale give 0, and DrawJpegBand then draws nothing.
    const int drawn_width = std::min((size.width - view.start.x) / view.scale, HRes - view.place.x);
    const std::span<uint8_t> line = TakeScratch<uint8_t>(drawn_width * kBytesPerPixel);
    // With a reach of 1, Atkinson's share for the second row down is dropped.
    Ditherer ditherer(dither_mode, size.width, 1);

    // Everything further down would be below the display.
    const int end = std::min(size.height, (VRes - view.place.y) * view.scale + view.start.y);
    // Starts at 0 even when start.y is further down, since the MCUs come only in sequence. With
    // VRes = 320, place.y = 300, a scale of 2 and start.y = 10, end is at most 20 * 2 + 10 = 50.
    for (int top = 0; top < end; top += info.mcu_height) {
        const JpegBand band = {pixels, Rect::OfSize(0, top, size.width, std::min(info.mcu_height, size.height - top))};
        if (!DecodeMcuRow(info, band))
            return;
        for (int y = top; y <= band.area.bottom; ++y)
            ditherer.DitherRow(band.At(0, y));
        DrawJpegBand(band, view, line);
    }
}

// Pixels whose alpha is at most `threshold` take `backdrop`, or with kNoColour stay as they are.
void DrawPng(FileReader& file, Point start, Point place, int backdrop, int threshold)
{
    PngDecoder decoder(file);
    // Negative starts do not get this far: LoadPNG refuses them, and ShowPictureFile passes the
    // origin.
    if (start.x >= decoder.size().width || start.y >= decoder.size().height)
        StandardError(Err::Coordinates);
    const Placement placement(decoder.size(), start, place);
    if (placement.IsEmpty())
        return;
    uint8_t* pixels = TakeScratch<uint8_t>(placement.Width() * kBytesPerPixel).data();
    decoder.DecodeRows([&](int y, PictureRow row) {
        if (!placement.Shows(y))
            return true;
        // Transparent pixels keep what is on the display, so that is fetched first; with a
        // backdrop every pixel gets stored and nothing need be read.
        if (backdrop == kNoColour)
            ReadRect(placement.OnDisplay(y), pixels);
        for (int x = 0; x < placement.Width(); ++x) {
            const uint32_t pixel = row[placement.FirstColumn() + x];
            // Nothing is blended: with a threshold of 20, alpha 21 is drawn in full and alpha 20
            // counts as transparent.
            if (AlphaOf(pixel) > threshold)
                StorePixel(pixels, x, ColourOf(pixel));
            else if (backdrop != kNoColour)
                StorePixel(pixels, x, backdrop);
        }
        WriteRect(placement.OnDisplay(y), pixels);
        // False at the last visible row ends the decoding, as nothing below it is shown.
        return y < placement.LastRow();
    });
}

// A key that was held meanwhile must not repeat for all that time.
void FinishLoading()
{
    clearrepeat();
    AutoRefresh();
}

} // namespace

// file$ [, x [, y [, dither [, first column [, first row]]]]]
void cmd_LoadImage(Text text)
{
    CheckDisplay();
    const Arguments args(text, 1, 6);
    char* name = args.FileName(0);
    const Point place = GetPoint(args, 1);
    const int dither_mode = GetDitherMode(args, 3);
    const Point start = {static_cast<int>(args.Int(4, 0, 1919, 0)), static_cast<int>(args.Int(5, 0, 1079, 0))};
    ReadDataFile(name, ".bmp", [&](FileReader& file) { ReadAndDisplayBMP(file, dither_mode, start, place); });
    FinishLoading();
}

// file$ [, x [, y [, dither [, first column [, first row [, scale]]]]]]
void cmd_LoadJPGImage(Text text)
{
    CheckDisplay();
    const Arguments args(text, 1, 7);
    char* name = args.FileName(0);
    // Unlike the other formats, a JPEG must be placed on the display, because its drawing clips
    // only on the right and at the bottom.
    const Point place = {static_cast<int>(args.Int(1, 0, HRes - 1, 0)), static_cast<int>(args.Int(2, 0, VRes - 1, 0))};
    const int dither_mode = GetDitherMode(args, 3);
    const Point start = GetPoint(args, 4);
    const auto scale = static_cast<uint64_t>(args.IntOr(6, 1));
    // As an unsigned number a negative scale is huge and fails the first test; 0 has no bit set,
    // and 3, 5, 6 and 7 have more than one.
    if (scale > 8 || !std::has_single_bit(scale))
        error("Scale must be 1, 2, 4 or 8");
    const JpegView view = {place, start, static_cast<int>(scale)};
    ReadDataFile(name, ".jpg", [&](FileReader& file) { DrawJpeg(file, dither_mode, view); });
    FinishLoading();
}

// file$ [, x [, y [, backdrop [, alpha threshold [, first column [, first row]]]]]]
void LoadPNG(Text text)
{
    CheckDisplay();
    const Arguments args(text, 1, 7);
    char* name = args.FileName(0);
    const Point place = GetPoint(args, 1);
    const int64_t backdrop_index = args.Int(3, kNoColour, 15, 0);
    // kNoColour is no index into RGB121map, so it must be passed on as it is.
    const int backdrop = backdrop_index == kNoColour ? kNoColour : RGB121map[backdrop_index];
    const auto threshold = static_cast<int>(args.Int(4, 1, 254, 20));
    const Point start = GetPoint(args, 5);
    if (start.x < 0 || start.y < 0)
        StandardError(Err::Coordinates);
    ReadDataFile(name, ".png", [&](FileReader& file) { DrawPng(file, start, place, backdrop, threshold); });
    FinishLoading();
}

void ShowPictureFile(const char* name, PictureKind kind)
{
    CheckDisplay();
    char* checked = CheckedFileName(name);
    constexpr Point kOrigin = {0, 0};
    // Equal to the default in LoadPNG, as is the backdrop entry 0 used below, so both ways show a
    // file alike.
    constexpr int kDefaultThreshold = 20;
    switch (kind) {
    case PictureKind::Bmp:
        ReadDataFile(checked, ".bmp", [&](FileReader& file) { ReadAndDisplayBMP(file, kNoDither, kOrigin, kOrigin); });
        break;
    case PictureKind::Jpeg:
        ReadDataFile(checked, ".jpg", [&](FileReader& file) { DrawJpeg(file, kNoDither, {kOrigin, kOrigin, 1}); });
        break;
    case PictureKind::Png:
        ReadDataFile(checked, ".png",
                     [&](FileReader& file) { DrawPng(file, kOrigin, kOrigin, RGB121map[0], kDefaultThreshold); });
        break;
    }
    FinishLoading();
}

bool LoadPictureForm(Text text)
{
    // IMAGE and BMP are two names for one statement.
    static constexpr Subcommand kForms[] = {
        {"IMAGE", cmd_LoadImage}, {"BMP", cmd_LoadImage}, {"JPG", cmd_LoadJPGImage}, {"PNG", LoadPNG}};
    return TrySubcommand(text, kForms);
}

} // namespace fw
