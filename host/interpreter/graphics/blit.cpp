// BLIT: rectangles between the screen, 64 buffers, files, simulated memory, the flash slots and the framebuffers.

#include "host/devices/models/display/colour_modes.h"
#include "host/interpreter/core/memory/simulated_memory.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/graphics/arguments.h"
#include "host/interpreter/graphics/picture_files.h"
#include "host/interpreter/graphics/sprites.h"
#include "host/interpreter/graphics/statements.h"

namespace host {
namespace {

constexpr int kBlitBuffers = 64;
constexpr std::string_view kSyntaxError = "Syntax error";

// By number. They outlast runs.
std::array<Picture, kBlitBuffers + 1> g_BlitBuffers;

bool IsBufferNumber(int64_t number)
{
    return number >= 1 && number <= kBlitBuffers;
}

bool RequireBufferNumber(int64_t number)
{
    return Require(IsBufferNumber(number), "BLIT: buffer number must be 1 to 64");
}

// A picture in memory: its width and height as two bytes each, then runs of like pixels.
struct RunFormat {
    // Also the upper limit for the transparent argument.
    int highest_code;
    // Applied to both header words. The mask 0x7FFF drops the top bit, so a stored 0x8140 is read
    // as 320.
    int size_mask;
    std::pair<int, int> (*take_run)(int64_t& address); // the count and the colour code
    Pixel (*colour_of)(int code);
};

int TakeByte(int64_t& address)
{
    return PeekSimulatedByte(address++);
}

int TakeWord(int64_t& address)
{
    // The low byte needs a statement of its own. The operands of | have no fixed order of
    // evaluation, and each read moves the address.
    const int low = TakeByte(address);
    return low | TakeByte(address) << 8;
}

constexpr RunFormat kNibbleRuns{
    .highest_code = 15,
    .size_mask = 0xFFFF,
    .take_run =
        [](int64_t& address) {
            // One byte holds a run, with the count in the low half: 0x53 is 3 pixels of colour 5.
            const int run = TakeByte(address);
            return std::pair(run & 15, run >> 4);
        },
    .colour_of = [](int code) { return ColourToScreenRgb(Rgb121PaletteColour(code)); },
};

constexpr RunFormat kRgb332Runs{
    .highest_code = 255,
    .size_mask = 0x7FFF,
    .take_run =
        [](int64_t& address) {
            // Two bytes hold a run, count first: 0x05 followed by 0xE0 is 5 pixels of code 224,
            // which is full red.
            const int run = TakeWord(address);
            return std::pair(run & 255, run >> 8);
        },
    .colour_of = [](int code) -> Pixel {
        // Three bits of red, three of green and two of blue are each stretched to 0 to 255.
        // Multiplying before dividing keeps the precision: green 3 becomes 3 * 255 / 7 = 109.
        return (code >> 5) * 255 / 7 << 16 | (code >> 2 & 7) * 255 / 7 << 8 | (code & 3) * 255 / 3;
    },
};

// COMPRESSED | MEMORY332 address, x, y [, transparent]
template <const RunFormat& format>
void BlitFromMemory()
{
    // The default of -1 equals no colour code, so without the argument every pixel is plotted.
    int64_t address, x, y, transparent = -1;
    if (!ScanLeadingCoordinates({&address, &x, &y}, "Argument count") || !ScanOptionalCoordinates({&transparent}) ||
        !ExpectStatementEnd() ||
        !Require(&format != &kRgb332Runs || g_DisplayState.VideoMode == kRgb332Mode,
                 "Only available with an RGB332 display") ||
        !Require(transparent >= -1 && transparent <= format.highest_code, kOutOfBounds))
        return;
    // The two reads must stay in this order, width first. They leave the address at the first run.
    const int width = TakeWord(address) & format.size_mask;
    const int height = TakeWord(address) & format.size_mask;
    if (width > g_DisplayState.Width || height > g_DisplayState.Height)
        return SetInterpreterError("Invalid dimensions, w=" + std::to_string(width) + ", h=" + std::to_string(height));

    Picture& picture = DrawingPicture();
    // Pixels are counted row by row and a run may cross the end of a row. In a picture 10 wide,
    // pixel 23 lands at column 3 of row 2.
    for (int done = 0; done < width * height;) {
        const auto [count, code] = format.take_run(address);
        // An empty run would never advance the count, so it ends the picture instead of looping
        // for ever.
        if (count == 0)
            break;
        // A run that is longer than what remains is cut at the last pixel. Transparent pixels are
        // counted too, or the rest would shift.
        for (const int end = std::min(done + count, width * height); done < end; ++done) {
            if (code != transparent)
                picture.Plot(x + done % width, y + done / width, format.colour_of(code));
        }
    }
}

// ", dest, x1, y1, x2, y2, w, h [, transparent]", which FLASH and FRAMEBUFFER share.
struct Transfer {
    // Empty when the name stands for no surface. From( ) reports that, after the whole list has
    // been read.
    std::optional<Surface> destination;
    Area part;
    int64_t x = 0;
    int64_t y = 0;
    int64_t transparent = -1;

    bool Scan()
    {
        ReadComma(kSyntaxError);
        destination = BufferImageForLetter(ScanBufferName());
        // The order is source corner, destination corner, then the size that both share.
        return ScanCoordinates({&part.x, &part.y, &x, &y, &part.width, &part.height}, kSyntaxError) &&
               ScanOptionalCoordinates({&transparent}) && ExpectStatementEnd() &&
               Require(transparent >= -1 && transparent <= 15, kOutOfBounds);
    }

    void From(const Picture& source) const
    {
        if (!Require(destination.has_value(), kSyntaxError) ||
            !Require(source.Exists() && PictureOf(*destination).Exists(), "Framebuffer not created") ||
            !Require(source.Holds(part), kOutOfBounds))
            return;
        // The part is copied out before anything is written, so source and destination may be the
        // same surface.
        PictureOf(*destination).Compose(source.Copy(part), x, y, {}, [this](Pixel& target, Pixel colour) {
            // The comparison is between four-bit codes, so different colours that pack to the same
            // code are all skipped.
            if (common::PackRgb121(colour) != transparent)
                target = colour;
        });
    }
};

// FLASH slot, dest, ...
void BlitFromFlash()
{
    const int64_t slot = EvalInteger();
    // The range test has to come before the slot is used as an index. The slot number is judged
    // only after the rest of the list has been scanned.
    if (Transfer transfer; transfer.Scan() && Require(slot >= 1 && slot <= kFlashImageSlots, kOutOfBounds) &&
                           Require(g_FlashImageSlots[slot].Exists(), "Invalid Image") &&
                           Require(transfer.destination != Surface::Display || g_DisplayState.VideoMode != 0,
                                   "Not available on this display"))
        transfer.From(g_FlashImageSlots[slot]);
}

// FRAMEBUFFER source, dest, ...
void BlitFromFramebuffer()
{
    const std::optional<Surface> source = BufferImageForLetter(ScanBufferName());
    if (Transfer transfer; transfer.Scan() && Require(source.has_value(), kSyntaxError))
        transfer.From(PictureOf(*source));
}

// READ [#]b, x, y, w, h
void BlitRead()
{
    const int64_t number = EvalBufferNumber();
    Area area;
    // The buffer is replaced only when all tests pass, so a refused area leaves its earlier
    // picture in place.
    if (ScanCoordinates({&area.x, &area.y, &area.width, &area.height}) && RequireBufferNumber(number) &&
        Require(DrawingPicture().Holds(area), "BLIT READ: the area is outside the screen"))
        g_BlitBuffers[number] = DrawingPicture().Copy(area);
}

// WRITE [#]b, x, y [, options]
void BlitWriteBuffer()
{
    constexpr int64_t kSeeThroughOption = 4;
    const int64_t number = EvalBufferNumber();
    int64_t x, y, options = 0;
    if (!ScanCoordinates({&x, &y}) || !ScanOptionalCoordinates({&options}))
        return;
    // The number is tested before it becomes an index, so one outside 1 to 64 gets the same
    // message as an empty buffer.
    if (!IsBufferNumber(number) || !g_BlitBuffers[number].Exists())
        return SetInterpreterError("BLIT WRITE: buffer " + std::to_string(number) + " is empty (BLIT READ it first)");

    // The same options value carries the mirror bits. Options 4 leaves the target alone wherever
    // the buffer has the key colour, while options 0 copies every pixel.
    const bool opaque = !(options & kSeeThroughOption);
    const Pixel key = ColourToScreenRgb(g_SpriteSettings.see_through);
    DrawingPicture().Compose(g_BlitBuffers[number], x, y, Mirror::FromBits(options), [&](Pixel& target, Pixel colour) {
        if (opaque || colour != key)
            target = colour;
    });
}

// LOAD [#]b, file$ [, x, y [, w, h]]
void BlitLoad()
{
    const int64_t number = EvalBufferNumber();
    ReadComma("Use BLIT LOAD #b, file$ [, x, y [, w, h]]");
    const std::string name = EvalUtf8String();
    Area part;
    if (!ScanOptionalCoordinates({&part.x, &part.y, &part.width, &part.height}) || !RequireBufferNumber(number))
        return;
    // A picture that can't be read leaves the buffer as it was.
    if (std::optional<Picture> picture = ReadPicturePart("BLIT LOAD", name, part))
        g_BlitBuffers[number] = std::move(*picture);
}

// CLOSE [#]b
void BlitClose()
{
    // A number outside 1 to 64 is passed over without an error.
    if (const int64_t number = EvalBufferNumber(); !ErrorPending() && IsBufferNumber(number))
        g_BlitBuffers[number] = {};
}

// x1, y1, x2, y2, w, h
void BlitOnScreen()
{
    Area area;
    int64_t x, y;
    // The copy is complete before drawing starts, so the two rectangles may overlap.
    if (ScanLeadingCoordinates({&area.x, &area.y, &x, &y, &area.width, &area.height}) &&
        Require(DrawingPicture().Holds(area), "BLIT: the area is outside the screen"))
        DrawingPicture().Draw(DrawingPicture().Copy(area), x, y);
}

} // namespace

void StmtBlit()
{
    static constexpr Subcommand kForms[] = {
        {"COMPRESSED", BlitFromMemory<kNibbleRuns>},
        {"MEMORY332", BlitFromMemory<kRgb332Runs>},
        {"FLASH", BlitFromFlash},
        {"FRAMEBUFFER", BlitFromFramebuffer},
        {"READ", BlitRead},
        {"WRITE", BlitWriteBuffer},
        {"LOADBMP", BlitLoad},
        {"LOAD", BlitLoad},
        {"CLOSE", BlitClose},
    };
    // Text that starts with none of these words is read as the six numbers of a screen copy.
    if (RequireDisplay() && !TrySubcommand(kForms))
        BlitOnScreen();
    // Set on every path, also after an error or a form that only fills a buffer.
    g_DisplayState.RefreshNeeded = true;
}

} // namespace host
