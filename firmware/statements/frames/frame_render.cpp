// The renderer of FRAME and the display's cursor. The terminal is told only what differs from `outframe`.

#include "firmware/graphics/colours.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/text/display_console.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/graphics/text/text.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/statements/frames/frame_model.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"

#include <cstdio>

namespace fw {
namespace {

constexpr uint64_t kBlinkHalfPeriodUs = 500'000;
constexpr int kAnsiBackgroundOffset = 10;

// The ANSI foreground colour that stands for each RGB121 code.
constexpr uint8_t rgb121_to_ansi[16] = {30, 34, 32, 36, 32, 94, 92, 96, 31, 35, 33, 95, 93, 95, 93, 97};

// The display shows a frame's characters even while it is not the console.
void FrameDisplayPutC(uint8_t character)
{
    if (!DisplayConfigured())
        return;
    const uint8_t console = Option.DISPLAY_CONSOLE;
    Option.DISPLAY_CONSOLE = 1;
    DisplayPutC(static_cast<char>(character));
    Option.DISPLAY_CONSOLE = console;
}

// Control codes in a cell would move the terminal's cursor and spoil what `outframe` says it shows.
uint8_t SentCharacter(FrameCell cell)
{
    const uint8_t character = common::CellCharacter(cell);
    return character < ' ' || character == 127 ? ' ' : character;
}

void CopyVirtualBuffers()
{
    for (int id = 1; id <= num_panels; ++id) {
        const FramePanel& panel = framepanels[id - 1];
        if (!panel.active || !panel.vbuf)
            continue;
        const PanelHost host = HostOf(id, panel);
        for (int j = 0; j < panel.Height(); ++j) {
            for (int i = 0; i < panel.Width(); ++i) {
                const int sx = panel.scroll_x + i, sy = panel.scroll_y + j;
                const bool inside = sx < panel.vbuf_w && sy < panel.vbuf_h;
                if (host.Contains(panel.left + i, panel.top + j))
                    host.cells[(panel.top + j) * host.width + panel.left + i] =
                        inside ? panel.vbuf[sy * panel.vbuf_w + sx] : panel.Blank();
            }
        }
    }
}

const FrameOverlay* TopOverlayAt(int column, int row)
{
    const FrameOverlay* top = nullptr;
    for (int i = 0; i < num_overlays; ++i) {
        const FrameOverlay& overlay = frame_overlays[i];
        if (overlay.Covers(column, row) && (!top || overlay.z > top->z))
            top = &overlay;
    }
    return top;
}

FrameCell ComposedCell(int column, int row)
{
    if (const FrameOverlay* overlay = TopOverlayAt(column, row))
        return overlay->cells[(row - overlay->y) * overlay->width + column - overlay->x];
    return frame[row * framex + column];
}

} // namespace

bool DisplayConfigured()
{
    return Option.DISPLAY_TYPE != 0;
}

void SColour(int colour, bool foreground)
{
    (foreground ? gui_fcolour : gui_bcolour) = colour;
    char escape[16];
    std::snprintf(escape, sizeof escape, "\33[%dm",
                  rgb121_to_ansi[RGB121(colour)] + (foreground ? 0 : kAnsiBackgroundOffset));
    SSPrintString(escape);
}

void SMoveCursor(int col, int row)
{
    CurrentX = static_cast<int16_t>(col * gui_font_width);
    CurrentY = static_cast<int16_t>(row * gui_font_height);
    char escape[32]; // room for two full ints
    std::snprintf(escape, sizeof escape, "\33[%d;%dH", row + 1, col + 1);
    SSPrintString(escape);
}

void SendBothColours()
{
    SColour(gui_fcolour, true);
    SColour(gui_bcolour, false);
}

bool frame_render()
{
    CopyVirtualBuffers();
    const int foreground = gui_fcolour, background = gui_bcolour;
    bool sent = false;
    int last_fg = -1, last_bg = -1;
    int next_col = -1, next_row = -1; // where the terminal's cursor stands after the last character sent
    for (int row = 0; row < framey; ++row) {
        for (int col = 0; col < framex; ++col) {
            const FrameCell cell = ComposedCell(col, row);
            FrameCell& shown = outframe[row * framex + col];
            if (cell == shown)
                continue;
            if (!sent)
                SSPrintString("\33[?25l");
            sent = true;
            shown = cell;
            if (col != next_col || row != next_row)
                SMoveCursor(col, row);
            if (const int fg = RGB121map[common::CellForeground(cell)]; fg != last_fg)
                SColour(last_fg = fg, true);
            if (const int bg = RGB121map[common::CellBackground(cell)]; bg != last_bg)
                SColour(last_bg = bg, false);
            const uint8_t character = SentCharacter(cell);
            FrameDisplayPutC(character);
            SerialConsolePutC(static_cast<char>(character), false);
            next_col = col + 1;
            next_row = row;
        }
    }
    if (sent) {
        gui_fcolour = foreground;
        gui_bcolour = background;
        SendBothColours();
    }
    return sent;
}

void frame_draw_cell_at(int col, int row, FrameCell cell)
{
    const int foreground = gui_fcolour, background = gui_bcolour;
    gui_fcolour = RGB121map[common::CellForeground(cell)];
    gui_bcolour = RGB121map[common::CellBackground(cell)];
    CurrentX = static_cast<int16_t>(col * gui_font_width);
    CurrentY = static_cast<int16_t>(row * gui_font_height);
    FrameDisplayPutC(SentCharacter(cell));
    gui_fcolour = foreground;
    gui_bcolour = background;
}

void frame_draw_lcd_cursor(int col, int row)
{
    if (!outframe || col < 0 || col >= framex || row < 0 || row >= framey)
        return;
    frame_draw_cell_at(col, row, common::CursorCell(outframe[row * framex + col]));
    lcd_cursor_x = col;
    lcd_cursor_y = row;
    lcd_cursor_active = true;
}

void frame_restore_lcd_cursor()
{
    if (!lcd_cursor_active || !outframe)
        return;
    if (lcd_cursor_x >= 0 && lcd_cursor_x < framex && lcd_cursor_y >= 0 && lcd_cursor_y < framey)
        frame_draw_cell_at(lcd_cursor_x, lcd_cursor_y, outframe[lcd_cursor_y * framex + lcd_cursor_x]);
    lcd_cursor_active = false;
}

void RestartCursorBlink(int col, int row)
{
    if (DisplayConfigured())
        frame_draw_lcd_cursor(col, row);
    lcd_cursor_blink_on = true;
    lcd_cursor_blink_time = time_us_64();
}

void frame_blink_cursor(int col, int row)
{
    if (!framecursor_on)
        return;
    const uint64_t now = time_us_64();
    if (now - lcd_cursor_blink_time < kBlinkHalfPeriodUs)
        return;
    lcd_cursor_blink_time = now;
    lcd_cursor_blink_on = !lcd_cursor_blink_on;
    if (!lcd_cursor_blink_on) {
        if (DisplayConfigured())
            frame_restore_lcd_cursor();
        SSPrintString("\33[?25l");
    } else {
        if (DisplayConfigured())
            frame_draw_lcd_cursor(col, row);
        SSPrintString("\33[?25h");
    }
}

void TakeDownDisplayCursor()
{
    if (!DisplayConfigured() || !lcd_cursor_active)
        return;
    frame_restore_lcd_cursor();
    SendBothColours();
}

} // namespace fw
