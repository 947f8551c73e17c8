/*
 * Keeps pictures in numbered heap buffers and draws them back on the display. A buffer is filled
 * from a display rectangle or from a window of a BMP file, both through one helper that sets the
 * entry last. A null data pointer marks a free entry: filling refuses one that is set, writing and
 * closing refuse one that is null, so a buffer must be closed before it is filled again.
 */
#include "firmware/graphics/blit/blit_buffers.h"

#include "firmware/graphics/display.h"
#include "firmware/graphics/pictures/picture_window.h"
#include "firmware/graphics/scratch.h"
#include "firmware/interpreter/basic.h"

namespace fw {
namespace {

// Bits of the mode of BLIT WRITE, which add up: 5 mirrors across and leaves out black.
enum WriteMode { kMirrorAcross = 1, kMirrorDown = 2, kBlackIsTransparent = 4 };

// The memory becomes the buffer's only once it is filled.
template <typename Fill>
void FillBuffer(BlitBufferEntry& buffer, const Rect& area, Fill fill)
{
    uint8_t* data = TakeScratch<uint8_t>(area.PixelCount() * kBytesPerPixel).data();
    fill(data);
    KeepTempMemory(data);
    buffer = {data, static_cast<int16_t>(area.Width()), static_cast<int16_t>(area.Height())};
}

void WriteRowByRow(const BlitBufferEntry& buffer, const Rect& place, int mode)
{
    const Rect visible = place.ClippedTo(DisplayArea());
    if (visible.IsEmpty())
        return;
    const bool skips_black = mode & kBlackIsTransparent;
    if (skips_black)
        CheckDisplayCanBeRead();
    uint8_t* row = TakeScratch<uint8_t>(visible.Width() * kBytesPerPixel).data();
    for (int y = visible.top; y <= visible.bottom; ++y) {
        // Starts from what the display shows, because skipped black pixels leave their bytes alone
        // and the whole row is written back.
        if (skips_black)
            ReadRect(visible.Row(y), row);
        // Reflects about the whole place, not its visible part, so that clipping does not shift
        // the picture: with rows 10 to 19, y = 12 reads from row 17.
        const int source_y = mode & kMirrorDown ? place.top + place.bottom - y : y;
        for (int x = visible.left; x <= visible.right; ++x) {
            const int source_x = mode & kMirrorAcross ? place.left + place.right - x : x;
            const int colour = LoadPixel(buffer.data, place.IndexOf(source_x, source_y));
            if (colour != kBlack || !skips_black)
                StorePixel(row, x - visible.left, colour);
        }
        WriteRect(visible.Row(y), row);
    }
}

BlitBufferEntry& GetFilledBuffer(Text argument)
{
    BlitBufferEntry& buffer = BlitBuffer(GetBufferNumber(argument));
    if (!buffer.data)
        error("Buffer not in use");
    return buffer;
}

} // namespace

constinit std::array<BlitBufferEntry, kHighestBufferNumber> blitbuff{};

void BlitBufferEntry::Close()
{
    FreeMemory(data);
    *this = {};
}

// BLIT READ [#]n, x, y, width, height
void BlitRead(Text text)
{
    CheckDisplayCanBeRead();
    const FormArguments args(text, 5);
    BlitBufferEntry& buffer = BlitBuffer(GetBufferNumber(args[0]));
    const Rect area = args.AreaAt(1).ClippedTo(DisplayArea());
    if (area.IsEmpty())
        return;
    // An area wholly off the display has returned by now, without an error even for a buffer in
    // use.
    if (buffer.data)
        error("Buffer in use");
    FillBuffer(buffer, area, [&](uint8_t* data) { ReadRect(area, data); });
}

// BLIT WRITE [#]n, x, y [, mode]
void BlitWrite(Text text)
{
    const FormArguments args(text, 3, 4);
    const BlitBufferEntry buffer = GetFilledBuffer(args[0]);
    // With the mark in place of a height, the entry describes no rectangle to draw.
    if (buffer.height == BlitBufferEntry::kTriangleMark)
        StandardError(Err::InvalidBuffer);
    // The lowest value leaves one column in view: a width of 10 allows x from -9.
    const int x = args.Ranged(1, 1 - buffer.width, HRes);
    const int y = args.Ranged(2, 1 - buffer.height, VRes);
    const int mode = args.Ranged(3, 0, 7, 0);
    const Rect place = Rect::OfSize(x, y, buffer.width, buffer.height);
    if (mode == 0 && DisplayArea().Contains(place))
        WriteRect(place, buffer.data);
    else
        WriteRowByRow(buffer, place, mode);
}

// BLIT LOAD [#]n, file$ [, x [, y [, width [, height]]]]
void BlitLoad(Text text)
{
    const Arguments args(text, 1, 6);
    const int number = GetBufferNumber(args[0]);
    if (BlitBuffer(number).data)
        error("Buffer % in use", number);
    char* name = args.FileName(1);
    const WindowRequest request(args, 2);
    ReadDataFile(name, ".bmp", [&](FileReader& file) {
        const Rect window = request.InBmp(file);
        FillBuffer(BlitBuffer(number), window, [&](uint8_t* data) {
            decodeBMP(file, RowOrder::TopFirst, [&](int y, PictureRow row) {
                return TakeWindowRow(window, y, row,
                                     [&](int i, uint32_t pixel) { StorePixel(data, i, ColourOf(pixel)); });
            });
        });
    });
}

// BLIT CLOSE [#]n
void BlitClose(Text text)
{
    // Entries with the triangle mark can be closed here too, as only the data pointer is tested.
    GetFilledBuffer(text).Close();
}

} // namespace fw
