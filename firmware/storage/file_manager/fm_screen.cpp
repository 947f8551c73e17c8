/*
 * Each repaint builds and clamps both panels once, then runs the same drawing code twice: with the
 * display muted for the terminal, and with serial output skipped for the display, since the two
 * copies differ in extent. Every field passes through fm_draw_field, which pads it to its width
 * and sends it to the outputs in force. On the display it is compared with a shadow of the cells
 * and drawn only when one differs. Whatever else draws on the display must be followed by
 * fm_local_cache_invalidate, or stale cells count as current.
 */
#include "firmware/storage/file_manager/fm_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "firmware/graphics/display.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/interpreter/heap.h"
#include "firmware/sound/player.h"
#include "firmware/storage/editor/editor_screen.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"

namespace fw {

constinit bool fm_skip_serial_output = false;

namespace {

constexpr int kFieldLimit = 511;

// What each character cell of the display holds, so that a field drawn again unchanged costs nothing: its
// character and the RGB332 keys of its two colours.
constinit uint8_t* fm_local_chars = nullptr;
constinit uint8_t* fm_local_fc = nullptr;
constinit uint8_t* fm_local_bc = nullptr;
constinit int fm_local_cache_w = 0, fm_local_cache_h = 0;
constinit bool fm_local_cache_valid = false;
constinit bool display_muted = false; // while the terminal alone gets its copy

// The terminal's copy of a repaint, with the display left alone.
template <typename Draw>
void OnTerminalOnly(Draw draw)
{
    display_muted = true;
    draw();
    display_muted = false;
}

// The display's copy, with the terminal left alone.
template <typename Draw>
void OnDisplayOnly(Draw draw)
{
    if (!Option.DISPLAY_CONSOLE || HRes <= 0)
        return;
    fm_skip_serial_output = true;
    draw();
    fm_skip_serial_output = false;
}

bool DisplayIsConsole()
{
    return Option.DISPLAY_CONSOLE != 0 && HRes > 0;
}

bool PrepareShadow(const FmGeometry& g)
{
    // The arrays fit only the console size they were made for, because a cell's index depends on
    // the width.
    if (fm_local_chars && fm_local_fc && fm_local_bc && fm_local_cache_w == g.width && fm_local_cache_h == g.height)
        return true;
    fm_local_cache_release();
    const int cells = g.width * g.height;
    fm_local_chars = static_cast<uint8_t*>(GetMemoryNull(cells));
    fm_local_fc = static_cast<uint8_t*>(GetMemoryNull(cells));
    fm_local_bc = static_cast<uint8_t*>(GetMemoryNull(cells));
    // Either all three arrays exist or none: a partial set is given back, and DrawOnDisplay then
    // draws each field without a comparison.
    if (!fm_local_chars || !fm_local_fc || !fm_local_bc) {
        fm_local_cache_release();
        return false;
    }
    // No padded text holds a zero character, so every cell starts out different from any field.
    // The colour fill alone would not do, as 0xFF is also the key of white.
    std::fill_n(fm_local_chars, cells, 0);
    std::fill_n(fm_local_fc, cells, 0xFF);
    std::fill_n(fm_local_bc, cells, 0xFF);
    fm_local_cache_w = g.width;
    fm_local_cache_h = g.height;
    fm_local_cache_valid = true;
    return true;
}

void DrawOnDisplay(int column, int row, const char* padded, const FmStyle& style)
{
    const FmGeometry g = fm_geometry();
    // A field is cut at the right edge instead of wrapping, so the shadow's index stays within its
    // row. With 80 columns, a 50-character field at column 40 gives 40 characters.
    const int length = std::min<int>(static_cast<int>(std::strlen(padded)), g.width - column);
    if (length <= 0 || row >= g.height)
        return;
    const uint8_t fk = fm_color_key(style.foreground), bk = fm_color_key(style.background);
    const bool cached = PrepareShadow(g);
    if (cached && fm_local_cache_valid) {
        const int at = row * g.width + column;
        bool same = true;
        for (int i = 0; i < length && same; ++i)
            same = fm_local_chars[at + i] == static_cast<uint8_t>(padded[i]) && fm_local_fc[at + i] == fk &&
                   fm_local_bc[at + i] == bk;
        if (same)
            return;
    }
    char clipped[kFieldLimit + 1];
    std::snprintf(clipped, sizeof clipped, "%.*s", length, padded);
    VA470Cursor(column * gui_font_width, row * gui_font_height);
    VA470PutS(clipped, style.foreground, style.background);
    if (cached) {
        const int at = row * g.width + column;
        std::memcpy(fm_local_chars + at, clipped, length);
        std::fill_n(fm_local_fc + at, length, fk);
        std::fill_n(fm_local_bc + at, length, bk);
        fm_local_cache_valid = true;
    }
}

const char* HintText(int width)
{
    if (width > 77)
        return "F1:Help  A/B/C:Drive  S:Sort  F3:List  SPACE:Mark  /:Type-select";
    if (width >= 64)
        return "F1:Help  A/B/C:Drive  S:Sort  F3:List  SPACE:Mark";
    if (width < 50)
        return "F1:Help  S:Sort  F3:List";
    return "F1:Help  A/B/C:Drv  S:Sort  F3:List";
}

void DrawTitle(const FmPanel& panel, bool active, int column, int width)
{
    char title[3 * kFmPathSize];
    std::snprintf(title, sizeof title, "%c:%s [%s]", panel.DriveLetter(), panel.path, panel.filter);
    fm_draw_field(column, 1, width, title, active ? kFmActive : kFmInactive);
}

void fm_draw_panel_entries(FmPanel& panel, bool active, int column, int width, const FmGeometry& g, const char* error)
{
    for (int row = 0; row < g.rows; ++row) {
        if (error)
            fm_draw_field(column, row + 2, width, row == 0 ? error : "", kFmStatus);
        else
            fm_draw_panel_row(panel, active, column, width, g.rows, row);
    }
}

void DrawDivider(const FmGeometry& g, int last_row)
{
    for (int row = 1; row <= last_row; ++row)
        fm_draw_field(g.left_width, row, 1, "|", kFmHint);
}

// Both caches built and both panels clamped; a panel that cannot be built keeps its message.
void PreparePanels(FmPanel* panels, const FmGeometry& g, char (&errors)[2][128], bool (&ok)[2])
{
    for (int i = 0; i < 2; ++i) {
        errors[i][0] = 0;
        ok[i] = fm_build_panel_cache(panels[i], errors[i], sizeof errors[i]);
        // With a count of 0 no row formats an entry or shows a selection, even if an earlier
        // listing left its count behind.
        if (!ok[i])
            panels[i].count = 0;
        fm_clamp_panel(panels[i], g.rows);
    }
}

void DrawEverything(FmPanel* panels, int active, const char* status, const FmGeometry& g, char (&errors)[2][128],
                    bool (&ok)[2], bool panels_only)
{
    if (!panels_only) {
        fm_draw_field(0, 0, g.width, HintText(g.width), kFmHint);
        DrawTitle(panels[0], active == 0, 0, g.left_width);
        DrawTitle(panels[1], active == 1, g.RightColumn(), g.RightWidth());
    }
    const int columns[2] = {0, g.RightColumn()}, widths[2] = {g.left_width, g.RightWidth()};
    for (int i = 0; i < 2; ++i)
        if (!panels_only || i == active)
            fm_draw_panel_entries(panels[i], i == active, columns[i], widths[i], g, ok[i] ? nullptr : errors[i]);
    fm_draw_status(status);
}

} // namespace

// At 80 by 40 the left panel takes columns 0 to 38, the divider stands at 39 and the right panel
// fills 40 to 79; the 36 entry rows are screen rows 2 to 37, with row 38 spare and the status in
// row 39.
FmGeometry fm_geometry()
{
    const int width = Option.Width, height = Option.Height;
    return {width, height, (width - 1) / 2, std::max(height - 4, 0)};
}

// Keeps the top 3 bits of red and green and the top 2 of blue: 0x00FFFF becomes 0x1F and 0xFFFF00
// becomes 0xFC. Colours that agree in those bits share a key, so styles must differ there for a
// change of colour alone to be drawn.
uint8_t fm_color_key(int colour)
{
    return static_cast<uint8_t>(((colour >> 16) & 0xE0) | ((colour >> 11) & 0x1C) | ((colour >> 6) & 0x03));
}

// Writes width + 1 bytes to out after limiting width to 0 to 511, so out must have room for that.
// Longer text is cut and shorter text padded; the padding also erases what the field showed
// before.
void fm_fill_padded_line(char* out, int width, const char* text)
{
    width = std::clamp(width, 0, kFieldLimit);
    const int length = std::min<int>(static_cast<int>(std::strlen(text)), width);
    std::memcpy(out, text, length);
    std::fill(out + length, out + width, ' ');
    out[width] = 0;
}

void fm_draw_field(int column, int row, int width, const char* text, const FmStyle& style)
{
    CheckAudio();
    if (width <= 0)
        return;
    char padded[kFieldLimit + 1];
    fm_fill_padded_line(padded, width, text);
    if (!fm_skip_serial_output) {
        char at[24];
        // Terminal positions count from 1, the screen's rows and columns from 0.
        std::snprintf(at, sizeof at, "\033[%d;%dH", row + 1, column + 1);
        SSPrintString(at);
        SSPrintString(style.escape);
        SSPrintString(padded);
        SSPrintString("\033[0m");
    }
    if (DisplayIsConsole() && !display_muted)
        DrawOnDisplay(column, row, padded, style);
}

void fm_format_panel_entry(const FmPanel& panel, int index, char* out, int width)
{
    // Stays empty for an index past the end, so rows below the last entry come out as blanks. A
    // size takes ten columns, the most a 32-bit number needs.
    char text[kFieldLimit + 1] = "";
    if (index >= 0 && index < panel.count && panel.entries) {
        const FmEntry& entry = panel.entries[index];
        const char mark = panel.marks && panel.marks[index] ? '*' : ' ';
        if (std::strcmp(entry.name, "..") == 0)
            std::snprintf(text, sizeof text, "%c [..]", mark);
        else if (std::strcmp(entry.name, ".") == 0)
            std::snprintf(text, sizeof text, "%c [.]", mark);
        else if (entry.is_dir)
            std::snprintf(text, sizeof text, "%c <DIR> %s", mark, entry.name);
        else
            std::snprintf(text, sizeof text, "%c %10u %s", mark, static_cast<unsigned>(entry.size), entry.name);
    }
    fm_fill_padded_line(out, width, text);
}

void fm_draw_panel_row(FmPanel& panel, bool is_active, int column, int width, int rows, int row)
{
    (void)rows;
    const int index = panel.top + row;
    char text[kFieldLimit + 1];
    fm_format_panel_entry(panel, index, text, width);
    // The count test keeps an empty panel, whose selected index may be 0, from highlighting a
    // blank row.
    const bool selected = index == panel.selected && index < panel.count;
    fm_draw_field(column, row + 2, width, text, selected ? (is_active ? kFmActive : kFmInactive) : kFmEntry);
}

void fm_draw_status(const char* status)
{
    const FmGeometry g = fm_geometry();
    fm_draw_field(0, g.height - 1, g.width, status, kFmStatus);
}

void fm_draw_ui(FmPanel* panels, int active, const char* status)
{
    const FmGeometry g = fm_geometry();
    if (g.width == 0 || g.height == 0)
        return;
    char errors[2][128];
    bool ok[2];
    PreparePanels(panels, g, errors, ok);
    OnTerminalOnly([&] {
        SSPrintString("\033[H");
        DrawEverything(panels, active, status, g, errors, ok, false);
        DrawDivider(g, g.height - 3); // the row above the status stays blank on the terminal
    });
    OnDisplayOnly([&] {
        DrawEverything(panels, active, status, g, errors, ok, false);
        DrawDivider(g, g.height - 2);
    });
}

// The terminal receives everything again, while the display gets only the active panel and the
// status. A change to a title, the hint bar or the other panel therefore needs fm_draw_ui to reach
// the display.
void fm_draw_panel_repaint(FmPanel* panels, int active, const char* status)
{
    const FmGeometry g = fm_geometry();
    char errors[2][128];
    bool ok[2];
    PreparePanels(panels, g, errors, ok);
    OnTerminalOnly([&] {
        DrawEverything(panels, active, status, g, errors, ok, false);
        DrawDivider(g, g.height - 3);
    });
    OnDisplayOnly([&] { DrawEverything(panels, active, status, g, errors, ok, true); });
}

void fm_local_cache_invalidate()
{
    // The next field drawn sets the flag again, so the flag alone would cover only that field. The
    // zeroed characters keep every other cell from matching until it is drawn in turn.
    fm_local_cache_valid = false;
    if (fm_local_chars)
        std::fill_n(fm_local_chars, fm_local_cache_w * fm_local_cache_h, 0);
}

void fm_local_cache_release()
{
    FreeMemorySafe(&fm_local_chars);
    FreeMemorySafe(&fm_local_fc);
    FreeMemorySafe(&fm_local_bc);
    fm_local_cache_w = fm_local_cache_h = 0;
    fm_local_cache_valid = false;
}

} // namespace fw
