// The state of FRAME, shared by the files of this folder: the base grid, what the terminal shows, the panels and the
// overlays. Every buffer comes from the heap, zeroed; `closeframe` gives them all back.
#pragma once

#include "common/text/text_cells.h"
#include "firmware/interpreter/text.h"

#include <cstdint>

namespace fw {

using FrameCell = common::TextCell;

struct FramePanel {
    int left, top, right, bottom; // inclusive, in the coordinates of its host: the frame or its overlay's cells
    int cur_x, cur_y;             // the write cursor, relative to the write area
    uint8_t active;
    FrameCell* host_buf; // the owning overlay's cells; null for a panel on the frame
    int host_width;      // row length of host_buf
    uint8_t fg, bg;      // RGB121 codes for writing
    FrameCell* vbuf;     // virtual buffer, null for none
    int vbuf_w, vbuf_h;
    int scroll_x, scroll_y; // the virtual-buffer cell shown at the panel's top-left corner

    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    FrameCell Blank() const { return common::MakeTextCell(' ', fg, bg); }
};

struct FrameOverlay {
    FrameCell* cells; // width x height, row-major
    int width, height;
    int panel_id; // of its interior panel
    int x, y;     // frame position of its top-left cell while shown
    uint8_t visible;
    int z; // stacking number: the higher lies on top

    bool Covers(int column, int row) const
    {
        return visible && column >= x && column < x + width && row >= y && row < y + height;
    }
};

extern FrameCell* frame;    // framex x framey cells, row-major; null while there is no frame
extern FrameCell* outframe; // what the terminal shows now; 0xFFFF where it shows nothing known
extern int framex, framey;
extern FramePanel* framepanels; // panel id n in slot n - 1
extern int num_panels;          // the highest panel id in use
extern int max_panels;          // slots allocated, a multiple of 8
extern FrameOverlay* frame_overlays; // in creation order
extern int num_overlays, max_overlays;
extern int overlay_zcounter;
extern bool framecursor_on;
extern int frame_last_panel; // the cursor panel, 0 for none

// The display's cursor: the cell where it is drawn, -1 for none, and its blink.
extern int lcd_cursor_x, lcd_cursor_y;
extern bool lcd_cursor_active;
extern uint64_t lcd_cursor_blink_time; // microseconds, of the last toggle
extern bool lcd_cursor_blink_on;

// "Frame not created" unless there is one.
void RequireFrame();

// Panel n of 1 to num_panels (the range error otherwise); "Panel not active" unless it is.
FramePanel& ActivePanelArg(Text argument);

void ensure_panels(int n);
FrameOverlay* find_overlay_by_panel(int id);
void free_overlays();
void FreeVirtualBuffers();

// The buffer that PRINT, INPUT, CLS and FRAME(PCELL) work on, with its row length: the virtual buffer, else the
// panel's host. The area is all of a virtual buffer, else the panel's rectangle in its host.
FrameCell* panel_buf(const FramePanel& panel, int& row_length);
common::CellArea panel_write_geometry(const FramePanel& panel);

// The host of TITLE, HLINE and the border cells: the overlay's cells or the frame, never a virtual buffer.
struct PanelHost {
    FrameCell* cells;
    int width, height;

    bool Contains(int column, int row) const { return column >= 0 && column < width && row >= 0 && row < height; }
};
PanelHost HostOf(int id, const FramePanel& panel);

// Where the panel's cursor is on the screen. False when that is nowhere: its overlay is hidden.
bool PanelCursorOnScreen(int id, int& column, int& row);

// The cell stored into the frame; a position outside it is ignored.
void framewritechar(int col, int row, int ch, int fg, int bg);

// Terminal colour and cursor escapes that keep the display's colours and text position in step.
void SColour(int colour, bool foreground);
void SMoveCursor(int col, int row);
void SendBothColours();

// Renders what changed; true when anything was sent.
bool frame_render();

// The display's own cursor, an inverted cell.
void frame_blink_cursor(int col, int row);
void frame_draw_lcd_cursor(int col, int row);
void frame_restore_lcd_cursor();
void frame_draw_cell_at(int col, int row, FrameCell cell);
void RestartCursorBlink(int col, int row); // draws it and begins a visible phase
bool DisplayConfigured();

// CURSOR OFF and the HIDE of the cursor panel.
void TakeDownDisplayCursor();

// The forms of FRAME that draw, each given the text behind its keyword.
void FrameBox(Text arguments);
void FrameTitle(Text arguments);
void FrameHline(Text arguments);
void FramePrint(Text arguments);
void FrameInput(Text arguments);
void FrameCls(Text arguments);
void FrameColour(Text arguments);
void FrameDirectWrite(Text arguments);

} // namespace fw
