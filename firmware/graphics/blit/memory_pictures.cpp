/*
 * Draws pictures that a BASIC program holds in memory, either four bits a pixel or as runs.
 * `GetPicture` turns the arguments and the size words in front of the pixels into a
 * `MemoryPicture`. Four-bit pictures then pass one row at a time through `DrawMemoryPicture`,
 * which unpacks into a scratch row, and `DrawNibbleRow`, which picks the route to the current
 * surface. RGB332 runs skip the row and become filled rectangles.
 */
#include "firmware/graphics/blit/memory_pictures.h"

#include "firmware/graphics/memory/frame_buffers.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/scratch.h"
#include "firmware/graphics/statements/form_arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/sim/runtime/memory.h"
#include "firmware/system/options/option_record.h"

#include <cstring>

namespace fw {
namespace {

// In either size of a BLIT MEMORY picture.
constexpr uint16_t kRunLengthFlag = 0x8000;

struct MemoryPicture {
    int width;
    int height;
    bool is_run_length;
    const uint8_t* data;
    Point place;

    void CheckFitsDisplay() const
    {
        // Compares the size alone, not the place, so a picture that passes may still hang over an
        // edge.
        if (width > HRes || height > VRes)
            error("Invalid dimensions, w=%, h=%", width, height);
    }
};

// `flag` is the bit that marks runs in either size word and is stripped from both: with 0x8000, a
// width word of 0x8140 gives 320 and a run-length picture. A flag of 0 keeps all 16 bits.
MemoryPicture GetPicture(const FormArguments& args, uint16_t flag)
{
    const uint8_t* start = PointerTo(static_cast<uint32_t>(args.Int(0)));
    const Point place = args.PointAt(1);
    uint16_t size[2];
    // Copied out because the program's address need not be aligned for 16-bit reads.
    std::memcpy(size, start, sizeof size);
    return {size[0] & ~flag, size[1] & ~flag, ((size[0] | size[1]) & flag) != 0, start + sizeof size, place};
}

// Each byte is a run: its colour in the high nibble, its length in the low one. Runs go on from row to row.
class RunReader {
public:
    explicit RunReader(const uint8_t* data) : byte_(data), left_(*data & 0xF) {}

    uint8_t getnextnibble()
    {
        constexpr int kLengthOfZero = 256; // except in the first byte
        // The next byte is read when a pixel is asked for, not when a run ends, so nothing beyond
        // the last needed run is touched. Bytes 0x53, 0x20 give three pixels of colour 5, then 256
        // of colour 2; a first byte with length 0 gives none.
        if (left_ == 0) {
            left_ = *++byte_ & 0xF;
            left_ = left_ == 0 ? kLengthOfZero : left_;
        }
        --left_;
        return *byte_ >> 4;
    }

private:
    const uint8_t* byte_;
    int left_;
};

void DrawNibbleRow(const NibbleImage& row, Point place, int transparent)
{
    if (IsDrawingOnNibbles()) {
        blit121(row, row.Area(), SurfaceAt(WriteBuf), place.x, place.y, transparent);
    } else if (!WriteBuf) {
        CopySurfaceToDisplay(row, row.Area(), place, transparent);
    } else {
        for (int x = 0; x < row.width; ++x) {
            if (row.Get(x, 0) != transparent)
                DrawPixel(place.x + x, place.y, RGB121map[row.Get(x, 0)]);
        }
    }
}

void DrawMemoryPicture(const MemoryPicture& picture, int transparent)
{
    if (picture.width == 0 || picture.height == 0)
        return;
    const NibbleImage row = {TakeScratch<uint8_t>(NibbleBytes(picture.width)).data(), picture.width, 1};
    RunReader runs(picture.data);
    for (int y = 0; y < picture.height && picture.place.y + y < VRes; ++y) {
        // Runs have no row index, so rows above the display are decoded too.
        if (picture.is_run_length) {
            for (int x = 0; x < row.width; ++x)
                row.Set(x, 0, runs.getnextnibble());
        } else {
            // Rows are packed without padding: at width 5, row 1 starts at nibble 5, in the middle
            // of a byte.
            CopyNibbles(picture.data, static_cast<size_t>(y) * row.width, row.pixels, 0, row.width);
        }
        DrawNibbleRow(row, {picture.place.x, picture.place.y + y}, transparent);
    }
}

} // namespace

void cmd_blitmemory()
{
    CheckDisplay();
    const FormArguments args(cmdline, 3, 4);
    const MemoryPicture picture = GetPicture(args, kRunLengthFlag);
    DrawMemoryPicture(picture, args.Transparent(3));
}

void BlitCompressed(Text text)
{
    const FormArguments args(text, 3, 4);
    MemoryPicture picture = GetPicture(args, 0);
    picture.is_run_length = true;
    picture.CheckFitsDisplay();
    DrawMemoryPicture(picture, args.Transparent(3));
}

// Here a run is two bytes, its length and its RGB332 colour.
void BlitMemory332(Text text)
{
    if (kEdition.has_video ? DISPLAY_TYPE != kMode5 : Option.DISPLAY_TYPE < kFirstRgb332Type)
        error("Only available with an RGB332 display");
    if (kEdition.has_video && !WriteBuf)
        error("Display buffer not available");
    const FormArguments args(text, 3, 4);
    const MemoryPicture picture = GetPicture(args, kRunLengthFlag);
    picture.CheckFitsDisplay();
    const int transparent = args.Ranged(3, kOpaque, 255, kOpaque);

    const uint8_t* run = picture.data;
    // A run may cross rows and is cut into spans: at width 10, 25 pixels starting from pixel 7
    // become spans of 3, 10, 10 and 2. An empty picture never enters the loop, so the division by
    // the width is not reached.
    for (int done = 0; done < picture.width * picture.height; run += 2) {
        const int end = std::min(done + run[0], picture.width * picture.height);
        while (done < end) {
            const int x = done % picture.width;
            const int length = std::min(end - done, picture.width - x);
            const Rect span = Rect::OfSize(picture.place.x + x, picture.place.y + done / picture.width, length, 1);
            if (run[1] != transparent && span.Overlaps(DisplayArea()))
                FillRect(span, UnpackRGB332(run[1]));
            done += length;
        }
    }
}

} // namespace fw
