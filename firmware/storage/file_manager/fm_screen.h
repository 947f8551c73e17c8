// The file manager's screen: a hint bar, two panels with their titles, a divider and a status row, written to the
// terminal and, with the display as console, drawn on the display through a shadow of its character cells.
#pragma once

#include <cstdint>

#include "firmware/storage/file_manager/fm_panels.h"

namespace fw {

struct FmStyle {
    const char* escape;
    int foreground, background;
};
inline constexpr FmStyle kFmHint = {"\033[36;40m", 0x00FFFF, 0x000000}; // also the divider and help headings
inline constexpr FmStyle kFmActive = {"\033[30;46m", 0x000000, 0x00FFFF};
inline constexpr FmStyle kFmInactive = {"\033[30;47m", 0x000000, 0xFFFFFF};
inline constexpr FmStyle kFmEntry = {"\033[37;40m", 0xFFFFFF, 0x000000};
inline constexpr FmStyle kFmStatus = {"\033[33;40m", 0xFFFF00, 0x000000};

struct FmGeometry {
    int width, height; // of the console
    int left_width;    // the left panel; the divider stands at that column
    int rows;          // entry rows, on screen rows 2 to height - 3

    int RightColumn() const { return left_width + 1; }
    int RightWidth() const { return width - left_width - 1; }
};
FmGeometry fm_geometry();

// While set, fields go only to the display.
extern bool fm_skip_serial_output;

void fm_draw_field(int column, int row, int width, const char* text, const FmStyle& style);
void fm_fill_padded_line(char* out, int width, const char* text);
void fm_format_panel_entry(const FmPanel& panel, int index, char* out, int width);
uint8_t fm_color_key(int colour);

// The repaints, from the most to the least.
void fm_draw_ui(FmPanel* panels, int active, const char* status);
void fm_draw_panel_repaint(FmPanel* panels, int active, const char* status);
void fm_draw_panel_row(FmPanel& panel, bool is_active, int column, int width, int rows, int row);
void fm_draw_status(const char* status);

// Forgets what the display shows, after something else has drawn on it.
void fm_local_cache_invalidate();
void fm_local_cache_release();

} // namespace fw
