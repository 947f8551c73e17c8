// The statements of the VGA and HDMI boards: MODE, RESOLUTION, MAP and TILE, with MAP( ) and GETSCANLINE.

#include "host/devices/models/board.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/display/colour_modes.h"
#include "host/devices/models/frontend.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/graphics/arguments.h"
#include "host/interpreter/graphics/statements.h"
#include "platform/clock.h"

namespace host {
namespace {

// Switches the screen mode and keeps the palette and the tile colours of the video boards. Each
// statement first tests the board and the mode, then tries its keyword forms, and treats the rest
// as its indexed form. Palette changes go through two copies in g_ModePalettes: MAP(n) = colour
// writes to `pending`, and MAP SET copies that to `active` and puts it in force. Tile colours have
// one copy, g_TileColours, which is changed directly.
constexpr std::string_view kWrongDisplay = "Invalid for this display";
constexpr std::string_view kWrongMode = "Invalid for this screen mode";
constexpr int kSmallPaletteSize = 16;

bool InSixteenColourMode()
{
    return g_DisplayState.VideoMode == 2 || g_DisplayState.VideoMode == 3;
}

// Mode 2, for example, sets up the panel named VGA_2. The Display window is then brought up, so
// both MODE and RESOLUTION open it.
void EnterMode(int64_t mode)
{
    SetupDisplayPanel("VGA_" + std::to_string(mode), "LANDSCAPE");
    ShowModuleWindow(Module::Display, true);
}

// MAP RESET
void MapReset()
{
    if (ExpectStatementEnd())
        ResetModePalettes();
}

// MAP SET
void MapSet()
{
    if (!ExpectStatementEnd())
        return;
    // The whole palette is copied at once, so a program can change many entries first and have
    // them appear together.
    g_ModePalettes.active = g_ModePalettes.pending;
    g_ModePalettes.in_force = true;
}

// MAP LODESTAR
void MapLodestar()
{
    if (!ExpectStatementEnd())
        return;
    // Writes the first 16 entries to both copies, so they show without a MAP SET and a later MAP
    // SET does not undo them. Entries from 16 up keep their values.
    for (int i = 0; i < kSmallPaletteSize; ++i)
        g_ModePalettes.active[i] = g_ModePalettes.pending[i] = ConvertTileColour(common::kLegacyPalette[i]);
    g_ModePalettes.in_force = true;
}

// MAP GREYSCALE: eight ramps of 32 steps, or sixteen greys where there is room for no more.
void MapGreyscale()
{
    constexpr Pixel kGrey = 0x010101;
    constexpr Pixel kRampColours[] = {kGrey, 0x000001, 0x000100, 0x000101, 0x010000, 0x010001, 0x010100, kGrey};
    constexpr int kRampSteps = 32;
    if (!ExpectStatementEnd())
        return;
    auto& palette = g_ModePalettes.pending;
    for (size_t i = 0; i < palette.size(); ++i) {
        const int step = i % kRampSteps + 1;
        // The level is 8 * step + step / 4 - 9: step 1 gives -1, raised to 0, step 2 gives 7 and
        // step 32 gives 255. Multiplying by the ramp colour copies the level into its channels,
        // and at most 255 never carries into the next one. Entry 95 is step 32 of ramp 2, full
        // green. The mask is applied last, because * binds tighter than &.
        palette[i] = std::max(8 * step + step / 4 - 9, 0) * kRampColours[i / kRampSteps] & kRgb555Bits;
    }
    // Outside the RGB332 mode the first 16 entries are overwritten with even greys, from 0 to 15 *
    // 17 = 255. The mode test sits in the loop condition, so in that mode the loop does not run.
    for (int i = 0; i < kSmallPaletteSize && g_DisplayState.VideoMode != kRgb332Mode; ++i)
        palette[i] = i * 17 * kGrey & kRgb555Bits;
    // Puts the palette in force at once. Its own check of the statement's end passes again, since
    // nothing has been read in between.
    MapSet();
}

// MAP(n) = colour
void MapEntry()
{
    if (!ExpectText("(", "Syntax error: use MAP(n) = colour, MAP SET, MAP RESET or MAP LODESTAR"))
        return;
    const int64_t index = EvalIntInRange(0, 255);
    // The limit of 16 entries is for HDMI boards only; on others an index up to 255 is accepted.
    // Scanning goes on after this error, and the test before the assignment keeps the entry
    // unchanged.
    RaiseUnless(!g_Board.hdmi || g_DisplayState.VideoMode == kRgb332Mode || index < kSmallPaletteSize,
            "Mode supports 16 colours (0-15)");
    ReadText(")");
    ReadText("=", "Syntax error: use MAP(n) = colour");
    const int64_t colour = EvalInteger();
    // Only the pending copy changes, so the colour is not in force before a MAP SET.
    if (ExpectStatementEnd())
        g_ModePalettes.pending[index] = ConvertTileColour(colour);
}

// The longest run of digits and X.
std::string ScanResolutionText()
{
    std::string text;
    SkipBlanks();
    // The comma operator stores the character in upper case and then tests it, so 1024x768 is read
    // as 1024X768. Other characters stay unread, and the text may come out empty.
    for (char16_t c; c = common::ToUpper(CharCodeAt(g_StatementText.position)), IsDigitChar(c) || c == 'X';
         ++g_StatementText.position)
        text += static_cast<char>(c);
    return text;
}

// "1024" names the first entry that is so wide.
template <size_t count>
const std::string_view* FindResolution(const std::string_view (&known)[count], const std::string& text)
{
    // The X is added so that only a full width matches: 640 finds 640X480, but 64 finds nothing.
    // An empty text finds nothing either, as no entry starts with X.
    const auto* found = std::ranges::find_if(
        known, [&](std::string_view full) { return full == text || full.starts_with(text + 'X'); });
    return found == std::end(known) ? nullptr : found;
}

// TILE RESET
void TileReset()
{
    if (!ExpectStatementEnd())
        return;
    // HDMI boards go back to fixed white on black, others to the current drawing colours.
    if (g_Board.hdmi)
        SetAllTileColours(kWhitePixel, kBlackPixel);
    else
        SetAllTileColours(g_DisplayState.ForegroundColour, g_DisplayState.BackgroundColour);
}

// TILE HEIGHT h
void TileHeight()
{
    const int64_t height = EvalIntInRange(g_Board.hdmi ? 8 : 12, g_DisplayState.Height);
    if (!ExpectStatementEnd() || !Require(g_Board.hdmi || g_DisplayState.DrawTarget == Surface::Display,
                                          "Not available when write is set to a buffer"))
        return;
    g_TileColours.height = height;
    // The grid is worked out from the height, so it has to follow the assignment. The display is
    // then blanked, as its old contents were laid out for the former grid.
    ComputeTileGrid();
    Picture& display = PictureOf(Surface::Display);
    display.Fill(display.Bounds(), kBlackPixel);
}

// An argument left out gives nullopt and not a default colour, which lets TileCells keep what the
// cell had.
std::optional<Pixel> ScanOptionalTileColour()
{
    return AcceptOptionalArgument() ? std::optional(ConvertTileColour(EvalInteger())) : std::nullopt;
}

// TILE x, y [, fc] [, bc] [, xlen] [, ylen]
void TileCells()
{
    constexpr std::string_view kUsage = "Syntax error: use TILE x, y [, fc] [, bc] [, xlen] [, ylen]";
    TileColours& tiles = g_TileColours;
    const int64_t x = EvalIntInRange(0, tiles.columns - 1);
    ReadComma(kUsage);
    const int64_t y = EvalIntInRange(0, tiles.rows - 1);
    // At least one comma must follow y, so TILE 3, 4 on its own is refused.
    RaiseUnless(PeekChar() == ',', kUsage);
    const std::optional<Pixel> foreground = ScanOptionalTileColour();
    const std::optional<Pixel> background = ScanOptionalTileColour();
    // The upper limits keep the block inside the grid: with 80 columns and x = 78, xlen can be 1
    // or 2.
    const int64_t columns = AcceptOptionalArgument() ? EvalIntInRange(1, tiles.columns - x) : 1;
    const int64_t rows = AcceptOptionalArgument() ? EvalIntInRange(1, tiles.rows - y) : 1;
    if (!ExpectStatementEnd())
        return;

    for (int64_t row = y; row < y + rows; ++row) {
        for (int64_t column = x; column < x + columns; ++column) {
            // The index is capped at kMaxCells, so all cells beyond that share one entry instead
            // of running past it.
            TileColours::Cell& cell =
                tiles.cells[std::min<int64_t>(row * tiles.columns + column, TileColours::kMaxCells)];
            // Each colour is replaced only if it was given, so a statement can change the
            // foreground and leave the background.
            cell = {foreground.value_or(cell.foreground), background.value_or(cell.background)};
        }
    }
    tiles.in_force = true;
}

} // namespace

// MODE n
void StmtMode()
{
    // The highest mode depends on the board: 5 with HDMI, otherwise 3 on an RP2350 and 2 on the
    // rest.
    const int64_t mode = EvalIntInRange(1, g_Board.hdmi ? 5 : g_Board.rp2350 ? 3 : 2);
    if (ErrorPending())
        return;
    // Whatever follows the number is passed over without an error, unlike in the other statements
    // here.
    SkipRestOfStatement();
    EnterMode(mode);
    // Logged after the mode is entered, so that the size is the new one.
    AddSimulationLogLine("MODE " + std::to_string(mode) + ": " + std::to_string(g_DisplayState.Width) + " x " +
                         std::to_string(g_DisplayState.Height) + " in the Display window");
}

// RESOLUTION size [, clock]
void StmtResolution()
{
    static constexpr std::string_view kAvailable[] = {"640X480", "1280X720", "1024X768", "1024X600", "720X400"};
    static constexpr std::string_view kNeedRestart[] = {"800X600", "848X480", "800X480"};
    if (!Require(g_Board.hdmi, "Unknown command"))
        return;
    const std::string text = ScanResolutionText();
    const std::string_view* resolution = FindResolution(kAvailable, text);
    // A clock may follow only the first entry, 640X480, which is told by its address. An unknown
    // size is null here and so fails too.
    if (AcceptText(",") && Require(resolution == &kAvailable[0], "Syntax")) {
        const int64_t khz = EvalIntInRange(252000, 378000);
        // The range test alone would let through values in between; just these three are valid.
        RaiseUnless(khz == 252000 || khz == 315000 || khz == 378000, "Invalid speed");
    }
    if (!ExpectStatementEnd() ||
        !Require(!FindResolution(kNeedRestart, text), "Needs more memory: use OPTION RESOLUTION") ||
        !Require(resolution != nullptr, "Invalid resolution"))
        return;
    // Stored before the mode is entered, so that the panel is set up with the new size.
    g_BoardOptions.video_mode = *resolution;
    EnterMode(kMonochromeMode);
}

void StmtMap()
{
    static constexpr Subcommand kForms[] = {{"RESET", MapReset}, {"LODESTAR", MapLodestar}, {"SET", MapSet}};
    static constexpr Subcommand kHdmiForms[] = {{"GREYSCALE", MapGreyscale}, {"GRAYSCALE", MapGreyscale}};
    if (!Require(g_Board.video, kWrongDisplay) ||
        !Require(InSixteenColourMode() || (g_Board.hdmi && g_DisplayState.VideoMode == kRgb332Mode), kWrongMode))
        return;
    // The two greyscale spellings are tried only on HDMI boards. Elsewhere the word reaches
    // MapEntry, which finds no bracket and reports the syntax.
    if (!TrySubcommand(kForms) && !(g_Board.hdmi && TrySubcommand(kHdmiForms)))
        MapEntry();
    g_DisplayState.RefreshNeeded = true;
}

void StmtTile()
{
    static constexpr Subcommand kForms[] = {{"RESET", TileReset}, {"HEIGHT", TileHeight}};
    if (!Require(g_Board.video, "TILE is only on the VGA / HDMI boards") ||
        !Require(g_DisplayState.VideoMode == kMonochromeMode, kWrongMode))
        return;
    // Text that is neither RESET nor HEIGHT is taken as cell coordinates.
    if (!TrySubcommand(kForms))
        TileCells();
    g_DisplayState.RefreshNeeded = true;
}

// MAP(n): a colour that is drawn with palette entry n
void FnMap(InterpValue& result)
{
    if (!ExpectText("("))
        return;
    const int64_t n = EvalInteger();
    if (!ExpectText(")") ||
        !Require(g_Board.video,
                 g_Board.rp2350 ? kWrongDisplay : "MAP( ) is only on the VGA / HDMI and RP2350 firmware") ||
        !Require(n >= 0 && n <= 255, std::to_string(n) + " is invalid (valid is 0 to 255)"))
        return;
    // The 8 bits of n are three of red, three of green and two of blue, each moved to the top of
    // its byte: 255 gives 0xE0E0C0.
    if (g_DisplayState.VideoMode == kRgb332Mode)
        SetValueInteger(result, (n & 0xE0) << 16 | (n & 0x1C) << 11 | (n & 3) << 6);
    else if (Require(InSixteenColourMode(), "Invalid for Mode") &&
             Require(n < kSmallPaletteSize, "Mode has 16 colours - 0 to 15"))
        SetValueInteger(result, (n & 8) << 20 | (n & 6) << 13 | (n & 1) << 7);
}

// GETSCANLINE: a frame of 525 lines, scanned at 31.5 lines a millisecond
void FnGetscanline(InterpValue& result)
{
    if (Require(g_Board.video, "GETSCANLINE is only on the VGA / HDMI boards"))
        SetValueInteger(result, platform::ElapsedMilliseconds() * 63 / 2 % 525);
}

} // namespace host
