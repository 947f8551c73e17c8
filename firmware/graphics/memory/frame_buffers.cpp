/*
 * Carries out the FRAMEBUFFER statement on editions without video, and moves pixels between the
 * 4-bit buffers and the installed display. Each subcommand handler parses its own text, resolves a
 * letter to a surface and works on the shared pointers `FrameBuf`, `LayerBuf` and `WriteBuf`.
 * Where drawing goes depends on two things that must change together: the driver in use and
 * `WriteBuf`. Copies to the display use the installed driver instead, so they work while drawing
 * is directed at a buffer.
 */
#include "firmware/graphics/memory/frame_buffers.h"

#include "common/text/ascii.h"
#include "firmware/graphics/memory/merge.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/scratch.h"
#include "firmware/interpreter/basic.h"
#include "firmware/devices/touch/pointer.h"
#include "firmware/video/video.h"
#include "firmware/system/options/option_record.h"

#include <cstring>
#include <optional>
#include <utility>

namespace fw {
namespace {

enum class Surface { Display, Frame, Layer };

constexpr KeywordValue<Surface> kSurfaceLetters[] = {
    {"N", Surface::Display}, {"F", Surface::Frame}, {"L", Surface::Layer}};

// Null for the display, and for a buffer that does not exist.
uint8_t* BufferOf(Surface surface)
{
    return surface == Surface::Frame ? FrameBuf : surface == Surface::Layer ? LayerBuf : nullptr;
}

// Null for a panel.
uint8_t* DisplayMemory()
{
    // A virtual display is itself memory, so drawing to it still needs a non-null `WriteBuf`.
    return kEdition.has_video ? DisplayBuf : IsVirtualDisplay(Option.DISPLAY_TYPE) ? FRAMEBUFFER : nullptr;
}

// A letter that stands alone; anything else may be the start of an expression.
std::optional<Surface> BufferLetter(Text text)
{
    const auto* row = MatchKeyword(text, kSurfaceLetters);
    // The statement must end after the letter: `F` alone names the frame buffer, while `F$` is
    // left for `EvaluateSurface`.
    return row && AtStatementEnd(text) ? std::optional(row->value) : std::nullopt;
}

// Anything but a string naming a surface, a number included, is a syntax error rather than a type error.
Surface EvaluateSurface(Text text)
{
    const Arguments args(text, 1);
    const Value letter = args.Any(0);
    for (const auto& row : kSurfaceLetters) {
        if (letter.IsString() && common::EqualsIgnoringCase(StringView(letter.s), row.keyword))
            return row.value;
    }
    SyntaxError();
}

void framebuffer_check()
{
    // The order decides which message the user sees: no usable display first, then the hint meant
    // for mono panels, then the general refusal.
    const int type = Option.DISPLAY_TYPE;
    if (type == kNoDisplay || DisplayArea().IsEmpty())
        DisplayNotSet();
    if (IsMonoPanel(type))
        error("Not on this display: use OPTION AUTOREFRESH OFF and REFRESH");
    if (!framebuffer_display())
        StandardError(Err::NotAvailableOnDisplay);
}

// Takes the pointer by reference, so one routine serves both buffers. An existing buffer is
// refused first, because overwriting the pointer would lose the block it owns.
void CreateBuffer(uint8_t*& buffer, const char* already_there)
{
    if (buffer)
        error(already_there);
    framebuffer_check();
    // Two pixels share a byte, so a 320 x 240 display takes 38,400 bytes.
    buffer = GetArray<uint8_t>(static_cast<int64_t>(SurfaceAt(nullptr).ByteCount()));
}

// FRAMEBUFFER CREATE
void CreateFrame(Text)
{
    CreateBuffer(FrameBuf, "Framebuffer already exists");
}

// FRAMEBUFFER LAYER
void CreateLayer(Text)
{
    CreateBuffer(LayerBuf, "Layer already exists");
}

// FRAMEBUFFER WRITE N | F | L | letter$
void ChooseTarget(Text text)
{
    // Done while the old target is still current, before the driver or `WriteBuf` changes.
    CursorHide();
    const std::optional<Surface> letter = BufferLetter(text);
    const Surface surface = letter ? *letter : EvaluateSurface(text);
    if (surface == Surface::Display) {
        // A repeating merge rewrites its area of the display whenever it falls due, so drawing
        // straight to the display is refused until it stops. F and L can still be chosen.
        if (IsMergeRepeating())
            error("Display in use for merged operation");
        return restorepanel();
    }
    if (!BufferOf(surface))
        error(surface == Surface::Layer ? "Layer buffer not created" : StandardMessage(Err::NoFrameBuffer));
    WriteBuf = BufferOf(surface);
    setframebuffer();
}

// The order matters: the repeated merge reads both buffers and drawing may be going into this one,
// so both uses end before the memory is freed. The exchange leaves the caller's pointer null,
// which marks the buffer as absent.
void CloseBuffer(uint8_t*& buffer)
{
    StopRepeatedMerge();
    // Without the first test, an absent buffer would match the null `WriteBuf` of a panel and
    // restore it needlessly.
    if (buffer && WriteBuf == buffer)
        restorepanel();
    FreeMemory(std::exchange(buffer, nullptr));
}

// FRAMEBUFFER CLOSE [F | L]
void Close(Text text)
{
    if (checkstring(text, "F"))
        CloseBuffer(FrameBuf);
    else if (checkstring(text, "L"))
        CloseBuffer(LayerBuf);
    else
        closeframebuffer();
}

// FRAMEBUFFER COPY from, to [, B]
void Copy(Text text)
{
    const Arguments args(text, kHasBackgroundMerge ? 3 : 2);
    // B is only checked for spelling; the copy below finishes before the statement returns either
    // way.
    if (args.size() == 3 && !args.Is(2, "B"))
        SyntaxError();
    const Surface from = GetKeyword(args[0], kSurfaceLetters);
    if (from == Surface::Display)
        CheckInstalledDisplayCanBeRead();
    const Surface to = GetKeyword(args[1], kSurfaceLetters);
    const NibbleImage source = SurfaceAt(BufferOf(from));
    const NibbleImage destination = SurfaceAt(BufferOf(to));
    // `pixels` is null both for the display and for a missing buffer, so the letters tell the two
    // apart. `COPY N, N` is refused here as well, which leaves at most one side as the display
    // further down.
    if (!source.pixels && (from != Surface::Display || to == Surface::Display))
        error("Source buffer not created");
    if (!destination.pixels && to != Surface::Display)
        error("Destination buffer not created");

    // `COPY F, F` reaches the last branch with both pointers equal, which `memmove` allows.
    if (to == Surface::Display)
        CopySurfaceToDisplay(source, source.Area(), {0, 0}, kOpaque);
    else if (from == Surface::Display)
        CopyDisplayToSurface(DisplayArea(), destination, {0, 0}, kOpaque);
    else
        std::memmove(destination.pixels, source.pixels, source.ByteCount());
}

// FRAMEBUFFER MERGE [transparent] [, B | R [, milliseconds] | A]
void Merge(Text text)
{
    CheckMergeBuffers();
    const Arguments args(text, 3);
    // The final 1 is the position of the mode letter, so a repeat period is read from argument 2.
    MergeAsAsked(DisplayArea(), static_cast<int>(args.Int(0, 0, 15, 0)), args, 1);
}

// FRAMEBUFFER SYNC
void Sync(Text)
{
    AwaitMerge();
}

// FRAMEBUFFER WAIT
void Wait(Text)
{
    AwaitTopOfFrame();
}

} // namespace

uint8_t* FrameBuf;
uint8_t* LayerBuf;
uint8_t* DisplayBuf;
uint8_t* SecondLayer;
uint8_t* SecondFrame;

bool framebuffer_display()
{
    const int type = Option.DISPLAY_TYPE;
    return IsSpiColourPanel(type) || IsParallelPanel(type) ||
           (kEdition.has_buffered_panels && type >= kFirstRgb222Type);
}

// Changes only the driver; the caller sets `WriteBuf` itself.
void setframebuffer()
{
    if (framebuffer_display())
        UseDisplayDriver(kDriver16);
}

// Puts back both halves of the target. On a panel `WriteBuf` becomes null; on a virtual display it
// points at that display's memory again.
void restorepanel()
{
    CursorHide();
    UseDisplayDriver(InstalledDisplayDriver());
    WriteBuf = DisplayMemory();
}

void closeframebuffer()
{
    if constexpr (kEdition.has_video)
        return CloseVideoFrameBuffers();
    CursorHide();
    CloseBuffer(FrameBuf);
    CloseBuffer(LayerBuf);
    // `CloseBuffer` redirects drawing only if its buffer was the target; this leaves `WriteBuf` at
    // the display's memory in every case.
    WriteBuf = DisplayMemory();
}

void ForgetFrameBuffers()
{
    // Otherwise the old repeat would start merging again as soon as a program had created both
    // buffers anew.
    StopRepeatedMerge();
    FrameBuf = LayerBuf = nullptr;
    SecondLayer = SecondFrame = DisplayBuf;
    UseDisplayDriver(InstalledDisplayDriver());
    WriteBuf = DisplayMemory();
}

// Through the display's own `DrawBuffer`, which knows its pixel format, its scrolling and its 320 x 240 mode.
void copyframetoscreen(const uint8_t* pixels, size_t first, size_t stride, const Rect& area)
{
    // Bounds the stack use. An area 320 wide goes out 8 rows at a time, so 240 rows take 30 calls;
    // an area wider than 2560 is also split into columns, one row to a band.
    constexpr int kBandPixels = 2560;
    if (!framebuffer_display())
        StandardError(Err::NotAvailableOnDisplay);
    uint8_t band[kBandPixels * kBytesPerPixel];
    const int band_width = std::min(area.Width(), kBandPixels);
    for (int left = area.left; left <= area.right; left += band_width) {
        for (int top = area.top; top <= area.bottom; top += kBandPixels / band_width) {
            const Rect part = Rect::OfSize(left, top, band_width, kBandPixels / band_width).ClippedTo(area);
            ForEachPixelOf(part, [&](int x, int y) {
                // Counted from the corner of `area`, not of `part`, because `first` is the source
                // pixel for that corner. The band itself is indexed from the corner of `part`.
                const size_t index = first + (y - area.top) * stride + (x - area.left);
                StorePixel(band, part.IndexOf(x, y), RGB121map[GetNibble(pixels, index)]);
            });
            InstalledDisplayDriver().draw_buffer(part.left, part.top, part.right, part.bottom, band);
        }
    }
}

void CopySurfaceToDisplay(const NibbleImage& source, const Rect& area, Point place, int transparent)
{
    const Rect target = Rect::OfSize(place.x, place.y, area.Width(), area.Height()).ClippedTo(DisplayArea());
    if (target.IsEmpty())
        return;
    // `Stride()` is in bytes, while the index counts pixels, two to a byte.
    const size_t stride = 2 * source.Stride();
    // Maps a display position back to the source, so clipping needs no further correction. With
    // `area.left` 10 and `place.x` -5, the first visible column 0 reads source column 15.
    const auto index_of = [&](int x, int y) { return (area.top + y - place.y) * stride + area.left + x - place.x; };
    if (transparent == kOpaque)
        return copyframetoscreen(source.pixels, index_of(target.left, target.top), stride, target);
    for (int y = target.top; y <= target.bottom; ++y) {
        for (int x = target.left; x <= target.right; ++x) {
            // Sends each unbroken run of visible pixels as one piece. For a row 5 5 0 7 with 0
            // transparent, columns 0 to 1 go out, then column 3. The inner loop stops on a
            // transparent pixel or past the edge, so the outer `++x` skips nothing that should be
            // drawn.
            const int run_start = x;
            while (x <= target.right && GetNibble(source.pixels, index_of(x, y)) != transparent)
                ++x;
            if (x > run_start)
                copyframetoscreen(source.pixels, index_of(run_start, y), stride, {run_start, y, x - 1, y});
        }
    }
}

void CheckInstalledDisplayCanBeRead()
{
    // `EntryNotSet` in this slot marks a driver that has no way to read pixels back.
    if (InstalledDisplayDriver().read_buffer == ReadEntry{EntryNotSet})
        StandardError(Err::InvalidOnDisplay);
}

void CopyDisplayToSurface(const Rect& area, const NibbleImage& destination, Point place, int transparent)
{
    const Rect readable = area.ClippedTo(DisplayArea());
    if (readable.IsEmpty())
        return;
    // Holds one display row at a time, and is given back after the last one.
    const std::span<uint8_t> row = TakeScratch<uint8_t>(readable.Width() * kBytesPerPixel);
    for (int y = readable.top; y <= readable.bottom; ++y) {
        InstalledDisplayDriver().read_buffer(readable.left, y, readable.right, y, row.data());
        for (int x = readable.left; x <= readable.right; ++x) {
            // Reduced to 4 bits before the comparison, since `transparent` is a 4-bit value.
            const uint8_t value = RGB121(LoadPixel(row.data(), x - readable.left));
            // Measured from the unclipped `area`: if `area.left` is -4 and `place.x` is 0, display
            // column 0 lands in column 4. Positions outside the destination are dropped below.
            const Point pixel = {place.x + x - area.left, place.y + y - area.top};
            if (value != transparent && destination.Area().Contains(pixel.x, pixel.y))
                destination.Set(pixel.x, pixel.y, value);
        }
    }
    ReleaseScratch(row);
}

void cmd_framebuffer()
{
    static constexpr Subcommand kForms[] = {{"CREATE", CreateFrame}, {"LAYER", CreateLayer},
                                            {"WRITE", ChooseTarget}, {"CLOSE", Close},
                                            {"COPY", Copy},          {"MERGE", Merge},
                                            {"WAIT", Wait},          {"SYNC", kHasBackgroundMerge ? Sync : nullptr}};
    if constexpr (kEdition.has_video)
        VideoFrameBufferStatement(cmdline);
    else
        DispatchSubcommand(cmdline, kForms);
}

} // namespace fw
