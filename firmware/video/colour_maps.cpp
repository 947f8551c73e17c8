// The colour maps that the scan-out applies to the indexed modes, and MODE 1's tile colours: MAP, MAP( ), TILE and
// GETSCANLINE.
#include "firmware/graphics/memory/frame_buffers.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/system/options/option_record.h"
#include "firmware/video/rgb332_panels.h"
#include "firmware/video/video.h"
#include "firmware/video/video_memory.h"

#include <algorithm>

namespace fw {
namespace {

// HDMI boards give WaitForFrameStart 50 ms, and the others give it 0.
constexpr uint64_t kFrameStartWaitUs = kEdition.has_hdmi ? 50'000 : 0;

// Index bits RRRGGGBB.
constexpr std::array<int, 256> MakeMap256()
{
    std::array<int, 256> map{};
    // Both tables spread their levels evenly over 0 to 255. Index 0xB5 has red 5, green 5 and blue
    // 1, so it becomes 0xB6B655.
    constexpr int kLevels8[] = {0x00, 0x24, 0x49, 0x6D, 0x92, 0xB6, 0xDB, 0xFF};
    constexpr int kLevels4[] = {0x00, 0x55, 0xAA, 0xFF};
    for (int i = 0; i < 256; ++i)
        map[i] = rgb(kLevels8[i >> 5], kLevels8[i >> 2 & 7], kLevels4[i & 3]);
    return map;
}

constexpr std::array<int, 256> MAP256DEF = MakeMap256();

// Index bits R GG B, as the HDMI output spreads them.
constexpr Palette MAP16DEF = {0x000000, 0x0000FF, 0x005500, 0x0055FF, 0x00AA00, 0x00AAFF, 0x00FF00, 0x00FFFF,
                              0xFF0000, 0xFF00FF, 0xFF5500, 0xFF55FF, 0xFFAA00, 0xFFAAFF, 0xFFFF00, 0xFFFFFF};

bool IsIndexedMode()
{
    return DISPLAY_TYPE == kMode2 || DISPLAY_TYPE == kMode3 || DISPLAY_TYPE == kMode5;
}

// Sets the live and the working entry together. The multiplications fill a 32-bit word with copies
// of one pixel: 0x7C00 becomes 0x7C007C00, and 0xE0 becomes 0xE0E0E0E0. `index` must be 0 to 15,
// as nothing checks it here.
void SetSixteen(int index, int colour)
{
    remap555[index] = map16pairs[index] = RGB555(colour) * 0x10001u;
    remap332[index] = map16quads[index] = RGB332(colour) * 0x01010101u;
}

// The working copy changes too, or the next MAP SET would bring back the older colour.
void SetBoth256(int index, int colour)
{
    map256[index] = remap256[index] = RGB555(colour);
}

// VGA: the live map from the working one.
void BuildMap16()
{
    for (int i = 0; i < 16; ++i)
        map16[i] = RGB121(remap[i]);
}

void UsePalette(const Palette& colours)
{
    // The wait comes first because the lines below change tables that the scan-out is reading.
    WaitForFrameStart(kFrameStartWaitUs);
    if constexpr (kEdition.has_vga) {
        std::copy(colours.begin(), colours.end(), remap.begin());
        BuildMap16();
    } else {
        // Only the first 16 entries of the 256-colour map change; the other 240 keep their
        // colours.
        for (int i = 0; i < 16; ++i) {
            SetBoth256(i, colours[i]);
            SetSixteen(i, colours[i]);
        }
    }
    ResetMapRGB(colours);
}

// MAP GREYSCALE: eight ramps of 32 levels in the 256-colour map, greys in the 16-colour one.
void MapGreyscale(Text)
{
    if constexpr (kEdition.has_vga)
        SyntaxError();
    WaitForFrameStart(kFrameStartWaitUs);
    for (int j = 0; j < 32; ++j) {
        // The quarter step stretches the ramp to the full range: j = 0 gives -1, raised to 0; j =
        // 3 gives 24; j = 31 gives 256 - 9 + 8 = 255.
        const int a = std::max(8 * (j + 1) - 9 + (j + 1) / 4, 0);
        // The ramp number's bits choose red, green and blue, except that ramp 0 is grey like ramp
        // 7. Index 95 is ramp 2, level 31: full green.
        const int ramps[] = {rgb(a, a, a), rgb(0, 0, a), rgb(0, a, 0), rgb(0, a, a),
                             rgb(a, 0, 0), rgb(a, 0, a), rgb(a, a, 0), rgb(a, a, a)};
        for (int ramp = 0; ramp < 8; ++ramp)
            SetBoth256(32 * ramp + j, ramps[ramp]);
    }
    for (int k = 0; k < 16; ++k)
        SetSixteen(k, k * 0x111111);
}

void MapReset(Text)
{
    // mapreset() does not wait for the frame itself; UsePalette does.
    if constexpr (kEdition.has_vga)
        return UsePalette(RGB121map);
    mapreset();
}

void MapLodestar(Text)
{
    UsePalette(LDS1map);
}

// Makes the entries collected by MAP n = colour visible in one step, at the start of a frame.
void MapSet(Text)
{
    WaitForFrameStart(kFrameStartWaitUs);
    if constexpr (kEdition.has_vga) {
        BuildMap16();
    } else {
        map256 = remap256;
        map16pairs = remap555;
        map16quads = remap332;
    }
    CommitMapRGB();
}

// MAP n = colour
void MapEntry(Text text)
{
    // The three items are the index, the equals sign and the colour.
    const ArgumentItems items = makeargs(text, 3, {tokenEQUAL});
    if (items.count() != 3 || !*items[0] || !*items[2])
        SyntaxError();
    const Text value = items[2];
    const int index = static_cast<int>(getint(items[0], 0, 255));
    if (kEdition.has_hdmi && index > 15 && DISPLAY_TYPE != kMode5)
        error("Mode supports 16 colours (0-15)");
    const int colour = getColour(value);
    if constexpr (kEdition.has_vga) {
        remap[index] = colour;
        SetMapRGB(index, colour);
        return;
    }
    // Only the working tables change here, so the screen keeps its colours until MAP SET. The
    // first 16 entries go to the 16-colour tables as well, in the repeated form that SetSixteen
    // uses.
    remap256[index] = RGB555(colour);
    if (index < 16) {
        SetMapRGB(index, colour);
        remap555[index] = RGB555(colour) * 0x10001u;
        remap332[index] = RGB332(colour) * 0x01010101u;
    }
}

Rect TileGrid()
{
    return Rect::OfSize(0, 0, X_TILE, Y_TILE);
}

void TileReset(Text)
{
    if constexpr (kEdition.has_vga)
        FillTiles(gui_fcolour, gui_bcolour);
    else
        FillTiles(Option.DefaultFC, Option.DefaultBC);
}

void TileHeight(Text text)
{
    if (kEdition.has_vga && WriteBuf != DisplayBuf)
        error("Not available when write is set to a buffer");
    ytileheight = static_cast<int>(getint(text, kEdition.has_vga ? 12 : 8, VRes));
    // Rounds up, so that a partly visible last row has colours too: 480 lines at height 13 give 37
    // rows.
    Y_TILE = (VRes + ytileheight - 1) / ytileheight;
    ClearScreen(Option.DefaultBC);
}

// TILE x, y, fc [, bc [, w [, h]]]
void TileColours(Text text)
{
    const Arguments args(text, 11);
    if (args.size() < 3)
        SyntaxError();
    const int column = static_cast<int>(args.Int(0, 0, X_TILE - 1));
    const int row = static_cast<int>(args.Int(1, 0, Y_TILE - 1));
    // An omitted colour becomes kNoColour, which makes SetTiles keep what the cell has.
    const int foreground = args.Has(2) ? getColour(args[2]) : kNoColour;
    const int background = args.Has(3) ? getColour(args[3]) : kNoColour;
    // The upper limit depends on the start, so the block cannot leave the grid: from column 78 of
    // 80, at most 2 columns.
    const int columns = static_cast<int>(args.Int(4, 1, X_TILE - column, 1));
    const int rows = static_cast<int>(args.Int(5, 1, Y_TILE - row, 1));
    SetTiles(column, row, columns, rows, foreground, background);
}

template <typename Entry>
void CopyTiles(Entry* table, const Rect& from, Point to)
{
    const int columns = X_TILE;
    // The areas may overlap, so the copy starts at the end that it moves towards. Moving three
    // rows down by one copies the last row first; the other order would repeat the first row.
    const bool rows_backwards = from.top < to.y, columns_backwards = from.left < to.x;
    for (int r = 0; r < from.Height(); ++r) {
        const int row = rows_backwards ? from.Height() - 1 - r : r;
        for (int c = 0; c < from.Width(); ++c) {
            const int column = columns_backwards ? from.Width() - 1 - c : c;
            const int source = (from.top + row) * columns + from.left + column;
            const int target = (to.y + row) * columns + to.x + column;
            if (source < X_TILE * Y_TILE && target < X_TILE * Y_TILE)
                table[target] = table[source];
        }
    }
}

} // namespace

int ytileheight = 12;
int X_TILE = 80, Y_TILE = 40;
// These point into the frame buffer's memory and are not owned. settiles() sets one pair, 16-bit
// or 8-bit, and clears the other.
uint16_t* tilefcols;
uint16_t* tilebcols;
// The 8-bit pair, one RGB332 byte a cell, serves when HasWideTiles() is false, in spite of the
// suffix.
uint8_t* tilefcols_w;
uint8_t* tilebcols_w;
// Throughout, the map names are live and the remap names are the working copies.
std::array<uint16_t, 256> map256, remap256;
std::array<uint32_t, 16> map16pairs, remap555;
std::array<uint32_t, 16> map16quads, remap332;
// VGA's working map, in 24-bit colours; BuildMap16 turns its first 16 entries into map16.
std::array<int, 256> remap;
std::array<uint8_t, 16> map16;

bool HasWideTiles()
{
    return !kEdition.has_hdmi || IsWideScanOut(video_resolution);
}

// Resets live and working maps at once, without waiting for a frame; a caller that needs the wait
// does it first.
void mapreset()
{
    if constexpr (kEdition.has_vga) {
        std::copy(RGB121map.begin(), RGB121map.end(), remap.begin());
        BuildMap16();
        return ResetMapRGB(RGB121map);
    }
    for (int i = 0; i < 256; ++i)
        SetBoth256(i, MAP256DEF[i]);
    for (int i = 0; i < 16; ++i)
        SetSixteen(i, MAP16DEF[i]);
    ResetMapRGB(MAP16DEF);
}

void SetTiles(int column, int row, int columns, int rows, int foreground, int background)
{
    // Cells outside the grid are dropped here, so callers need not clip.
    const Rect area = Rect::OfSize(column, row, columns, rows).ClippedTo(TileGrid());
    ForEachPixelOf(area, [&](int x, int y) {
        const int tile = y * X_TILE + x;
        if (!HasWideTiles()) {
            if (foreground != kNoColour)
                tilefcols_w[tile] = RGB332(foreground);
            if (background != kNoColour)
                tilebcols_w[tile] = RGB332(background);
            // Leaves only the lambda; the loop goes on with the next cell.
            return;
        }
        const auto pack = [](int colour) { return kEdition.has_vga ? RGB121pack(colour) : RGB555(colour); };
        if (foreground != kNoColour)
            tilefcols[tile] = pack(foreground);
        if (background != kNoColour)
            tilebcols[tile] = pack(background);
    });
}

void FillTiles(int foreground, int background)
{
    // Does nothing until settiles() has set up a pair of tables.
    if (tilefcols || tilefcols_w)
        SetTiles(0, 0, X_TILE, Y_TILE, foreground, background);
}

void settiles()
{
    if (DISPLAY_TYPE != kMode1 || !DisplayBuf)
        return;
    const int active_width = timing.h_active, active_height = timing.v_active;
    if (HasWideTiles()) {
        const uint32_t offset = kEdition.is_rp2350 ? 3 * ModeSizes[1] : ModeSizes[1];
        tilefcols = reinterpret_cast<uint16_t*>(FRAMEBUFFER + offset);
        // The pointer counts 16-bit entries, so this is ModeSizes[1] / 2 bytes further on.
        tilebcols = tilefcols + ModeSizes[1] / 4;
        tilefcols_w = tilebcols_w = nullptr;
        // At least 1, because the row count below divides by it.
        ytileheight = std::max<int>(gui_font_height, 1);
        if constexpr (kEdition.has_vga) {
            const int columns = Option.X_TILE;
            if (ytileheight <= 1)
                ytileheight = columns == 80 || columns == 90 || columns == 100 || columns == 106 ? 12 : 16;
        }
        Y_TILE = (VRes + ytileheight - 1) / ytileheight;
        X_TILE = HRes / 8;
    } else {
        tilefcols_w = DisplayBuf + ModeSizes[1];
        // Leaves one byte for each 8 x 8 cell. Eight is the smallest height that TILE HEIGHT takes
        // here, and taller tiles need fewer rows.
        tilebcols_w = tilefcols_w + (active_width / 8) * (active_height / 8);
        tilefcols = tilebcols = nullptr;
        const int code = video_resolution;
        ytileheight =
            code == kRes800x600 || code == kRes848x480 || code == kRes800x480 || code == kRes1024x600 ? 12 : 24;
        X_TILE = active_width / 8;
        Y_TILE = active_height / ytileheight;
    }
    FillTiles(gui_fcolour, gui_bcolour);
}

void mode1_blit_tiles(const Rect& area, Point place)
{
    const int height = std::max(ytileheight, 1);
    // Cell colours can move only by whole cells. Any edge off the grid leaves all the colours as
    // they are.
    if (area.left % 8 || place.x % 8 || area.Width() % 8 || area.top % height || place.y % height ||
        area.Height() % height)
        return;
    const Rect from = Rect::OfSize(area.left / 8, area.top / height, area.Width() / 8, area.Height() / height);
    const Point to = {place.x / 8, place.y / height};
    if (HasWideTiles()) {
        CopyTiles(tilefcols, from, to);
        CopyTiles(tilebcols, from, to);
    } else {
        CopyTiles(tilefcols_w, from, to);
        CopyTiles(tilebcols_w, from, to);
    }
}

int Mode5Colour(int colour)
{
    const uint16_t v = map256[RGB332(colour)];
    // Each 5-bit channel goes to the top of its byte with the low three bits zero, so white reads
    // back as 0xF8F8F8.
    return (v >> 10 & 31) << 19 | (v >> 5 & 31) << 11 | (v & 31) << 3;
}

int ShownColour(int colour)
{
    return kEdition.has_hdmi && DISPLAY_TYPE == kMode5 ? Mode5Colour(colour) : colour;
}

void cmd_map()
{
    // The boards without video map colours only on their buffered panels.
    if constexpr (!kEdition.has_video)
        return BufferedPanelMap(cmdline);
    const bool allowed = kEdition.has_vga ? DISPLAY_TYPE == kMode2 || DISPLAY_TYPE == kMode3 : IsIndexedMode();
    if (!allowed)
        StandardError(Err::InvalidForScreenMode);
    static constexpr Subcommand kForms[] = {
        {"RESET", MapReset}, {"GRAYSCALE", MapGreyscale}, {"GREYSCALE", MapGreyscale},
        {"LODESTAR", MapLodestar}, {"SET", MapSet},
    };
    // Matching works on a copy, so MapEntry still gets the whole statement when no keyword fits.
    Text text = cmdline;
    if (const Subcommand* form = MatchKeyword(text, kForms))
        return form->run(text);
    MapEntry(cmdline);
}

void fun_map()
{
    const int n = static_cast<int>(getint(ep, 0, 255));
    if constexpr (!kEdition.has_video)
        return ReturnInteger(BufferedPanelMapColour(n));
    switch (DISPLAY_TYPE) {
    // Built from the index's own bits, not read from the map: 0xB5 gives 0xA0A040.
    case kMode5: return ReturnInteger((n & 0xE0) << 16 | (n & 0x1C) << 11 | (n & 3) << 6);
    case kMode2:
    case kMode3:
        if (n > 15)
            error("Mode has 16 colours - 0 to 15");
        // Bit 3 is red, bits 2 and 1 green, bit 0 blue: 13 gives 0x808080.
        return ReturnInteger((n & 8 ? 0x800000 : 0) | (n & 6) << 13 | (n & 1 ? 0x80 : 0));
    default: error("Invalid for Mode");
    }
}

void cmd_tile()
{
    if (DISPLAY_TYPE != kMode1)
        StandardError(Err::InvalidForScreenMode);
    if (const Text rest = checkstring(cmdline, "RESET"))
        return TileReset(rest);
    if (const Text rest = checkstring(cmdline, "HEIGHT"))
        return TileHeight(rest);
    TileColours(cmdline);
}

void fun_getscanline()
{
    // Read once, since the scan-out keeps changing it.
    const int line = v_scanline;
    if constexpr (kEdition.has_vga)
        return ReturnInteger(line);
    const int shown = line - (timing.v_total - timing.v_active);
    ReturnInteger(shown < 0 ? shown + timing.v_total : shown);
}

} // namespace fw
