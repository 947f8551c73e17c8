// FRAMEBUFFER: an off-screen picture and a layer, and their way onto the display.

#include "host/devices/models/display/colour_modes.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/graphics/arguments.h"
#include "host/interpreter/graphics/statements.h"

namespace host {
namespace {

// The colour of a new layer. It outlasts runs.
int64_t g_LayerColour = 0;

// An absent surface and an unmade picture both give false, so a caller that wants to tell an
// unknown letter from a missing buffer must test has_value() first, as Write does.
bool IsMade(std::optional<Surface> surface)
{
    return surface && PictureOf(*surface).Exists();
}

// CREATE [ignored]
void Create()
{
    // The argument is evaluated just to move past it; its value has no effect on the new picture,
    // which starts out black.
    if (!AtStatementEnd())
        EvalNumber();
    if (ExpectStatementEnd())
        CreateFramebufferImage(Surface::Framebuffer, kBlackPixel);
}

// LAYER [colour]
void CreateLayer()
{
    const int64_t colour = AtStatementEnd() ? g_LayerColour : MapPaletteIndex(EvalInteger());
    if (!ExpectStatementEnd())
        return;
    // Stored once the statement has parsed, so a malformed LAYER keeps the earlier colour. The
    // value is already mapped: after LAYER 3, a bare LAYER reuses the result of MapPaletteIndex(3)
    // and doesn't map it again.
    g_LayerColour = colour;
    CreateFramebufferImage(Surface::Layer, ColourToScreenRgb(colour));
}

// WRITE N | F | L
void Write()
{
    const std::string letter = ScanBufferName();
    const std::optional<Surface> surface = BufferImageForLetter(letter);
    // The tests run left to right and stop at the first failure, so an unknown letter is reported
    // before IsMade is asked, and *surface below is reached with a value in it. N is refused
    // during a running merge because MERGE ... R has moved drawing off the display.
    if (ExpectStatementEnd() && Require(surface.has_value(), "FRAMEBUFFER WRITE: use N, F or L") &&
        Require(IsMade(surface), "FRAMEBUFFER WRITE: " + letter + " hasn't been made (FRAMEBUFFER CREATE / LAYER)") &&
        Require(surface != Surface::Display || !g_FramebufferMerge.on,
                "FRAMEBUFFER WRITE cannot be set to N while MERGE ... R is running"))
        g_DisplayState.DrawTarget = *surface;
}

// CLOSE [F | L]
void Close()
{
    const std::string letter = ScanBufferName();
    if (!ExpectStatementEnd())
        return;
    // No letter closes both buffers; a letter closes the one it names.
    if (letter.empty() || letter == "F")
        CloseFramebufferImage(Surface::Framebuffer);
    if (letter.empty() || letter == "L")
        CloseFramebufferImage(Surface::Layer);
}

// COPY from, to [, B]
void Copy()
{
    const std::optional<Surface> from = BufferImageForLetter(ScanBufferName());
    ReadComma("Use FRAMEBUFFER COPY from, to [, B]");
    const std::optional<Surface> to = BufferImageForLetter(ScanBufferName());
    // The word after the second comma is read and dropped, so the copy is made at once with or
    // without it.
    if (AcceptText(","))
        ScanName();
    // The test from != to comes last and raises nothing: copying a buffer onto itself is accepted
    // and does no work.
    if (ExpectStatementEnd() &&
        Require(IsMade(from) && IsMade(to), "FRAMEBUFFER COPY: N, F or L, and the buffer must have been made") &&
        from != to)
        PictureOf(*to).Draw(PictureOf(*from), 0, 0);
}

// MERGE [colour] [, R | A [, interval]]
void Merge()
{
    // The comma is peeked at, not taken, so that MERGE , R leaves the colour at 0 and still finds
    // its mode on the next line.
    const int64_t colour = AtStatementEnd() || PeekChar() == ',' ? 0 : MapPaletteIndex(EvalInteger());
    const std::string mode = AcceptText(",") ? ScanName() : "";
    int64_t interval = 0;
    if (!ScanOptionalCoordinates({&interval}) || !ExpectStatementEnd() ||
        !Require(IsMade(Surface::Framebuffer), "FRAMEBUFFER MERGE needs FRAMEBUFFER CREATE (and LAYER)"))
        return;

    g_FramebufferMerge.interval_ms = interval;
    // R replaces the whole merge state: MERGE 0, R, 50 stores on, colour 0 and an interval of 50.
    // Drawing aimed at the display is turned to the framebuffer; a target that is already the
    // layer stays.
    if (mode == "R") {
        g_FramebufferMerge = {.on = true, .colour = colour, .interval_ms = interval};
        if (g_DisplayState.DrawTarget == Surface::Display)
            g_DisplayState.DrawTarget = Surface::Framebuffer;
    } else if (mode == "A") {
        // A switches the running merge off but keeps its colour and the current draw target.
        g_FramebufferMerge.on = false;
    } else {
        // With no mode, or another word, one merge is done now and the running state isn't
        // switched.
        MergeFramebufferToDisplay(colour);
    }
}

// WAIT and SYNC: nothing runs behind the program's back here.
void Wait()
{
    ReportLeftoverText();
}

} // namespace

void StmtFramebuffer()
{
    static constexpr Subcommand kForms[] = {{"CREATE", Create}, {"LAYER", CreateLayer}, {"WRITE", Write},
                                            {"CLOSE", Close},   {"COPY", Copy},         {"MERGE", Merge},
                                            {"WAIT", Wait},     {"SYNC", Wait}};
    if (!RequireDisplay())
        return;
    DispatchSubcommand(kForms, "Use FRAMEBUFFER CREATE | LAYER | WRITE | COPY | MERGE | WAIT | SYNC | CLOSE");
    // Set after whichever form ran, even one that stopped with an error.
    g_DisplayState.RefreshNeeded = true;
}

} // namespace host
