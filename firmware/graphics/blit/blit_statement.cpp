// BLIT: copies within the display, and between the display, the frame buffers and the slot pictures.
#include "firmware/graphics/blit/blit_buffers.h"
#include "firmware/graphics/blit/memory_pictures.h"
#include "firmware/graphics/memory/frame_buffers.h"
#include "firmware/graphics/memory/merge.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/pictures/slot_pictures.h"
#include "firmware/graphics/scratch.h"
#include "firmware/interpreter/basic.h"
#include "firmware/video/video.h"

namespace fw {
namespace {

// A rectangle and where it goes: from x, from y, to x, to y, width, height.
struct Move {
    Rect area;
    Point place;

    Move(const FormArguments& args, int first)
    {
        const Point corner = args.PointAt(first);
        place = args.PointAt(first + 2);
        const Point size = args.PointAt(first + 4);
        area = Rect::OfSize(corner.x, corner.y, size.x, size.y);
    }

    // Leaves the part that lies on the display at both ends.
    void ClipToDisplay()
    {
        const Point shift = {place.x - area.left, place.y - area.top};
        area = area.ClippedTo(DisplayArea()).ClippedTo(DisplayArea().MovedBy(-shift.x, -shift.y));
        place = {area.left + shift.x, area.top + shift.y};
    }
};

void CheckInside(const Rect& area, const Rect& picture)
{
    if (!area.IsEmpty() && !picture.Contains(area))
        StandardError(Err::NumberOutOfBounds);
}

void RefuseTiledMode()
{
    if (kEdition.has_video && DISPLAY_TYPE == kMode1)
        error("Not available in mode 1");
}

// From the side towards which it moves, so that overlapping rectangles copy correctly.
void CopyColumnByColumn(const Move& move)
{
    const auto& [area, place] = move;
    uint8_t* column = TakeScratch<uint8_t>(area.Height() * kBytesPerPixel).data();
    for (int done = 0; done < area.Width(); ++done) {
        const int i = place.x > area.left ? area.Width() - 1 - done : done;
        ReadBLITBuffer(area.left + i, area.top, area.left + i, area.bottom, column);
        DrawBLITBuffer(place.x + i, place.y, place.x + i, place.y + area.Height() - 1, column);
    }
}

// BLIT from x, from y, to x, to y, width, height
void CopyWithinDisplay(Text text)
{
    const FormArguments args(text, 6);
    CheckDisplayCanBeRead();
    Move move(args, 0);
    move.ClipToDisplay();
    if (move.area.IsEmpty())
        return;
    if (IsDrawingOnNibbles())
        blit121(SurfaceAt(WriteBuf), move.area, SurfaceAt(WriteBuf), move.place.x, move.place.y);
    else
        CopyColumnByColumn(move);
    if (kEdition.has_hdmi && DISPLAY_TYPE == kMode1)
        mode1_blit_tiles(move.area, move.place);
}

// Between two buffers of the video modes whose pixels are whole bytes.
template <typename Pixel>
void CopyWholePixels(const uint8_t* source, uint8_t* destination, const FormArguments& args, int highest_value)
{
    Move move(args, 2);
    const int transparent = args.Ranged(8, kOpaque, highest_value, kOpaque);
    move.ClipToDisplay();
    const Rect screen = DisplayArea();
    const int shift = screen.IndexOf(move.place.x, move.place.y) - screen.IndexOf(move.area.left, move.area.top);
    ForEachPixelOf(move.area, [&](int x, int y) {
        const Pixel value = reinterpret_cast<const Pixel*>(source)[screen.IndexOf(x, y)];
        if (value != transparent)
            reinterpret_cast<Pixel*>(destination)[screen.IndexOf(x, y) + shift] = value;
    });
}

// BLIT FRAMEBUFFER source, destination, from x, from y, to x, to y, width, height [, transparent]
void CopyBetweenSurfaces(Text text)
{
    RefuseTiledMode();
    const FormArguments args(text, 8, 9);
    const NibbleImage source = SurfaceAt(args.Surface(0));
    const NibbleImage destination = SurfaceAt(args.Surface(1));
    if (source.pixels == destination.pixels)
        error("Same framebuffer");
    if (kEdition.has_video && (!source.pixels || !destination.pixels))
        SyntaxError();
    if (kEdition.has_hdmi && DISPLAY_TYPE == kMode4)
        return CopyWholePixels<uint16_t>(source.pixels, destination.pixels, args, 0x7FFF);
    if (kEdition.has_hdmi && DISPLAY_TYPE == kMode5)
        return CopyWholePixels<uint8_t>(source.pixels, destination.pixels, args, 0xFF);

    const auto [area, place] = Move(args, 2);
    const int transparent = args.Transparent(8);
    if (!source.pixels) {
        CheckInstalledDisplayCanBeRead();
        return CopyDisplayToSurface(area, destination, place, transparent);
    }
    CheckInside(area, source.Area());
    if (destination.pixels)
        blit121(source, area, destination, place.x, place.y, transparent);
    else
        CopySurfaceToDisplay(source, area, place, transparent);
}

// BLIT FLASH slot, destination, from x, from y, to x, to y, width, height [, transparent]
void CopyFromSlot(Text text)
{
    RefuseTiledMode();
    const FormArguments args(text, 8, 9);
    const std::optional<NibbleImage> picture = SlotPicture(args.Ranged(0, 1, kHighestImageSlot));
    if (!picture)
        error("Invalid Image");
    const NibbleImage destination = SurfaceAt(args.MemorySurface(1));
    if (!destination.pixels)
        error("Destination buffer not created");
    const auto [area, place] = Move(args, 2);
    CheckInside(area, picture->Area());
    blit121(*picture, area, destination, place.x, place.y, args.Transparent(8));
}

// Nearest neighbour along one axis, with 16 fraction bits.
class Sampler {
public:
    // `skipped` pixels of the destination are off the surface.
    Sampler(int source_size, int destination_size, int skipped)
        : last_(source_size - 1), step_((int64_t{source_size} << 16) / destination_size),
          start_((int64_t{skipped} * source_size << 16) / destination_size)
    {
    }

    int operator()(int position) const { return static_cast<int>(std::min((start_ + position * step_) >> 16, last_)); }

private:
    int64_t last_;
    int64_t step_;
    int64_t start_;
};

NibbleImage GetResizeSurface(const FormArguments& args, int n, const char* missing)
{
    if (kEdition.has_video && args.Is(n, "N") && DISPLAY_TYPE != kMode2 && DISPLAY_TYPE != kMode3)
        error("N buffer requires RGB121 mode (MODE 2/3)");
    const NibbleImage surface = SurfaceAt(args.MemorySurface(n));
    if (!surface.pixels)
        error(missing);
    return surface;
}

// BLIT RESIZE source, destination, x, y, width, height, to x, to y, new width, new height [, transparent]
void Resize(Text text)
{
    const FormArguments args(text, 10, 11);
    NibbleImage source = GetResizeSurface(args, 0, "Source buffer not created");
    const NibbleImage destination = GetResizeSurface(args, 1, "Destination buffer not created");
    RefuseTiledMode();
    Rect area = args.AreaAt(2);
    const Rect target = args.AreaAt(6);
    const int transparent = args.Transparent(10);
    if (area.IsEmpty() || target.IsEmpty())
        return;
    CheckInside(area, source.Area());
    const Rect visible = target.ClippedTo(destination.Area());
    if (source.pixels == destination.pixels && area.Overlaps(visible)) {
        NibbleImage copy = {nullptr, area.Width(), area.Height()};
        copy.pixels = TakeScratch<uint8_t>(copy.ByteCount()).data();
        blit121(source, area, copy, 0, 0);
        source = copy;
        area = copy.Area();
    }
    const Sampler column(area.Width(), target.Width(), visible.left - target.left);
    const Sampler row(area.Height(), target.Height(), visible.top - target.top);
    ForEachPixelOf(visible, [&](int x, int y) {
        const uint8_t value = source.Get(area.left + column(x - visible.left), area.top + row(y - visible.top));
        if (value != transparent)
            destination.Set(x, y, value);
    });
}

// BLIT MERGE [transparent], x, y, width, height [, B | R [, milliseconds] | A]
void MergePart(Text text)
{
    CheckMergeBuffers();
    const FormArguments args(text, 5, kHasBackgroundMerge ? 7 : 5);
    const int transparent = args.Ranged(0, 0, 15, 0);
    MergeAsAsked(args.AreaAt(1), transparent, args, 5);
}

} // namespace

void cmd_blit()
{
    static constexpr Subcommand kForms[] = {
        {"COMPRESSED", BlitCompressed},
        {"MEMORY332", kEdition.has_buffered_panels || kEdition.has_hdmi ? BlitMemory332 : nullptr},
        {"FLASH", CopyFromSlot},
        {"FRAMEBUFFER", CopyBetweenSurfaces},
        {"LOADBMP", BlitLoad},
        {"LOAD", BlitLoad},
        {"MERGE", kEdition.has_panels ? MergePart : nullptr},
        {"RESIZE", Resize},
        {"READ", BlitRead},
        {"WRITE", BlitWrite},
        {"CLOSE", BlitClose},
    };
    CheckDisplay();
    if (!TrySubcommand(cmdline, kForms))
        CopyWithinDisplay(cmdline);
    AutoRefresh();
}

} // namespace fw
