// FRAME keyword [arguments]: the making and managing of the frame, its panels and overlays, and rendering.

#include "firmware/graphics/colours.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/graphics/text/text.h"
#include "firmware/interpreter/basic.h"
#include "firmware/statements/frames/frame_model.h"
#include "firmware/statements/frames/frames.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace fw {
namespace {

constexpr int kOverlaySlotStep = 8;
constexpr int kLargestVirtualBuffer = 10000; // cells across and down

// CREATE
void Create(Text arguments)
{
    checkend(arguments);
    if (frame)
        error("Frame already exists");
    int columns = Option.Width, rows = Option.Height;
    // A display that has not started yet has no size, and then the console's counts.
    if (DisplayConfigured() && gui_font_width > 0 && gui_font_height > 0 && HRes >= gui_font_width &&
        VRes >= gui_font_height) {
        columns = HRes / gui_font_width;
        rows = VRes / gui_font_height;
    }
    // Both buffers or neither: a frame without `outframe` could not render.
    const int64_t bytes = int64_t{columns} * rows * static_cast<int64_t>(sizeof(FrameCell));
    auto* cells = GetArray<FrameCell>(int64_t{columns} * rows);
    auto* shown = static_cast<FrameCell*>(GetMemoryNull(bytes));
    if (!shown) {
        FreeMemory(cells);
        OutOfMemory(bytes);
    }
    std::memset(shown, 0xFF, bytes);
    frame = cells;
    outframe = shown;
    FreeMemory(framepanels);
    framepanels = nullptr;
    num_panels = max_panels = 0;
    framex = columns;
    framey = rows;
    Option.Height = static_cast<decltype(Option.Height)>(rows);
    Option.Width = static_cast<decltype(Option.Width)>(columns);

    char resize[32];
    std::snprintf(resize, sizeof resize, "\33[8;%d;%dt", framey, framex + 1);
    SSPrintString(resize);
    SSPrintString("\0337\33[2J\33[H");
    ClearScreen(gui_bcolour);
}

// CURSOR ON | OFF | panel, col, row
void Cursor(Text arguments)
{
    if (const Text rest = checkstring(arguments, "ON")) {
        checkend(rest);
        framecursor_on = true;
        return;
    }
    if (const Text rest = checkstring(arguments, "OFF")) {
        checkend(rest);
        framecursor_on = false;
        SSPrintString("\33[?25l");
        TakeDownDisplayCursor();
        return;
    }
    const Arguments args(arguments, 3);
    FramePanel& panel = ActivePanelArg(args[0]);
    const int width = panel.vbuf ? panel.vbuf_w : panel.Width();
    const int height = panel.vbuf ? panel.vbuf_h : panel.Height();
    const auto col = static_cast<int>(args.Int(1, 0, width - 1));
    const auto row = static_cast<int>(args.Int(2, 0, height - 1));
    panel.cur_x = col;
    panel.cur_y = row;
}

// CLEAR
void Clear(Text arguments)
{
    checkend(arguments);
    std::fill_n(frame, framex * framey, FrameCell{0});
    free_overlays();
    FreeVirtualBuffers();
    FreeMemory(framepanels);
    framepanels = nullptr;
    num_panels = max_panels = 0;
}

// CLOSE
void Close(Text arguments)
{
    checkend(arguments);
    closeframe();
}

// Where WRITE puts the terminal's cursor: at the cursor panel's cursor when that can be seen.
bool CursorPanelPosition(bool changed, int text_col, int text_row, int& col, int& row)
{
    const bool has_panel = framecursor_on && frame_last_panel >= 1 && frame_last_panel <= num_panels;
    if (!has_panel || !framepanels[frame_last_panel - 1].active) {
        if (changed)
            SMoveCursor(text_col, text_row);
        if (changed && !has_panel && framecursor_on)
            SSPrintString("\33[?25h");
        return false;
    }
    if (!PanelCursorOnScreen(frame_last_panel, col, row))
        return false;
    if (const FrameOverlay* overlay = find_overlay_by_panel(frame_last_panel)) {
        for (int i = 0; i < num_overlays; ++i) {
            const FrameOverlay& other = frame_overlays[i];
            if (&other != overlay && other.z > overlay->z && other.Covers(col, row)) {
                SSPrintString("\33[?25l");
                return false;
            }
        }
    }
    SMoveCursor(col, row);
    SSPrintString("\33[?25h");
    return true;
}

// WRITE
void Write(Text arguments)
{
    checkend(arguments);
    const int text_col = gui_font_width ? CurrentX / gui_font_width : 0;
    const int text_row = gui_font_height ? CurrentY / gui_font_height : 0;
    if (DisplayConfigured())
        frame_restore_lcd_cursor();
    const bool changed = frame_render();
    int col = 0, row = 0;
    if (CursorPanelPosition(changed, text_col, text_row, col, row))
        RestartCursorBlink(col, row);
    SendBothColours();
}

// PANEL id, x, y, w, h
void Panel(Text arguments)
{
    const Arguments args(arguments, 5);
    const auto id = static_cast<int>(args.Int(0, 1, int64_t{framex} * framey));
    const auto x = static_cast<int>(args.Int(1, 0, framex - 1));
    const auto y = static_cast<int>(args.Int(2, 0, framey - 1));
    const auto w = static_cast<int>(args.Int(3, 1, framex - x));
    const auto h = static_cast<int>(args.Int(4, 1, framey - y));
    ensure_panels(id);
    FramePanel& panel = framepanels[id - 1];
    FreeMemory(panel.vbuf);
    panel = {.left = x, .top = y, .right = x + w - 1, .bottom = y + h - 1, .active = 1, .fg = RGB121(gui_fcolour)};
    num_panels = std::max(num_panels, id);
}

// OVERLAY id, w, h [, colour [, DOUBLE]]
void Overlay(Text arguments)
{
    const Arguments args(arguments, 5);
    const auto id = static_cast<int>(args.Int(0, 1, int64_t{framex} * framey));
    const auto w = static_cast<int>(args.Int(1, 3, framex));
    const auto h = static_cast<int>(args.Int(2, 3, framey));
    const int colour = static_cast<int>(args.Int(3, 0, kWhite, gui_fcolour));
    const bool double_lines = args.Is(4, "DOUBLE");
    ensure_panels(id);
    if (framepanels[id - 1].active)
        error("Panel ID already in use");
    if (find_overlay_by_panel(id))
        error("Overlay already exists");
    if (num_overlays == max_overlays) {
        auto* grown = GetArray<FrameOverlay>(max_overlays + kOverlaySlotStep);
        if (frame_overlays)
            std::memcpy(grown, frame_overlays, sizeof(FrameOverlay) * num_overlays);
        FreeMemory(frame_overlays);
        frame_overlays = grown;
        max_overlays += kOverlaySlotStep;
    }
    auto* cells = GetArray<FrameCell>(int64_t{w} * h);
    frame_overlays[num_overlays++] = {.cells = cells, .width = w, .height = h, .panel_id = id};

    const uint8_t fg = RGB121(colour);
    const auto put = [&](int x, int y, int ch) { cells[y * w + x] = common::MakeTextCell(ch, fg, 0); };
    common::DrawBoxLines(put, 0, 0, w - 1, h - 1, 1, 1, double_lines);
    for (int y = 1; y < h - 1; ++y)
        std::fill_n(&cells[y * w + 1], w - 2, FrameCell{' '});

    framepanels[id - 1] = {.left = 1, .top = 1, .right = w - 2, .bottom = h - 2, .active = 1, .host_buf = cells,
                           .host_width = w, .fg = RGB121(gui_fcolour)};
    num_panels = std::max(num_panels, id);
}

FrameOverlay& OverlayArg(Text argument)
{
    FrameOverlay* overlay = find_overlay_by_panel(static_cast<int>(getinteger(argument)));
    if (!overlay)
        error("Not an overlay panel");
    return *overlay;
}

// SHOW id, x, y
void Show(Text arguments)
{
    const Arguments args(arguments, 3);
    const auto x = static_cast<int>(args.Int(1, 0, framex - 1));
    const auto y = static_cast<int>(args.Int(2, 0, framey - 1));
    FrameOverlay& overlay = OverlayArg(args[0]);
    overlay.x = x;
    overlay.y = y;
    overlay.visible = 1;
    overlay.z = ++overlay_zcounter;
    frame_last_panel = overlay.panel_id;
}

// HIDE id
void Hide(Text arguments)
{
    const Arguments args(arguments, 1);
    FrameOverlay& overlay = OverlayArg(args[0]);
    overlay.visible = 0;
    if (overlay.panel_id == frame_last_panel) {
        frame_last_panel = 0;
        TakeDownDisplayCursor();
    }
}

// VBUF id, w, h
void Vbuf(Text arguments)
{
    const Arguments args(arguments, 3);
    FramePanel& panel = ActivePanelArg(args[0]);
    const auto w = static_cast<int>(args.Int(1, 1, kLargestVirtualBuffer));
    const auto h = static_cast<int>(args.Int(2, 1, kLargestVirtualBuffer));
    FreeMemory(panel.vbuf);
    panel.vbuf = nullptr;
    panel.vbuf = GetArray<FrameCell>(int64_t{w} * h);
    std::fill_n(panel.vbuf, int64_t{w} * h, panel.Blank());
    panel.vbuf_w = w;
    panel.vbuf_h = h;
    panel.scroll_x = panel.scroll_y = 0;
    panel.cur_x = panel.cur_y = 0;
}

// SCROLL id, sx, sy
void Scroll(Text arguments)
{
    const Arguments args(arguments, 3);
    FramePanel& panel = ActivePanelArg(args[0]);
    if (!panel.vbuf)
        error("Panel has no virtual buffer");
    const auto sx = static_cast<int>(args.Int(1, 0, panel.vbuf_w - panel.Width()));
    const auto sy = static_cast<int>(args.Int(2, 0, panel.vbuf_h - panel.Height()));
    panel.scroll_x = sx;
    panel.scroll_y = sy;
}

// DESTROY id
void Destroy(Text arguments)
{
    const Arguments args(arguments, 1);
    FrameOverlay& overlay = OverlayArg(args[0]);
    FramePanel& panel = framepanels[overlay.panel_id - 1];
    FreeMemory(panel.vbuf);
    panel.vbuf = nullptr;
    panel.host_buf = nullptr;
    panel.active = 0;
    FreeMemory(overlay.cells);
    const auto index = static_cast<int>(&overlay - frame_overlays);
    std::memmove(&frame_overlays[index], &frame_overlays[index + 1],
                 sizeof(FrameOverlay) * (num_overlays - index - 1));
    frame_overlays[--num_overlays] = {};
}

} // namespace

// FRAME keyword [arguments], or FRAME x, y, text$ [, fg [, bg]]
void cmd_frame()
{
    static constexpr Subcommand kForms[] = {
        {"CURSOR", Cursor},   {"BOX", FrameBox},     {"TITLE", FrameTitle},   {"HLINE", FrameHline},
        {"PRINT", FramePrint}, {"INPUT", FrameInput}, {"CLS", FrameCls},       {"COLOUR", FrameColour},
        {"CLEAR", Clear},     {"CLOSE", Close},       {"WRITE", Write},        {"PANEL", Panel},
        {"OVERLAY", Overlay}, {"SHOW", Show},         {"HIDE", Hide},          {"VBUF", Vbuf},
        {"SCROLL", Scroll},   {"DESTROY", Destroy}};
    if (const Text rest = checkstring(cmdline, "CREATE"))
        return Create(rest);
    RequireFrame();
    if (!TrySubcommand(cmdline, kForms))
        FrameDirectWrite(cmdline);
}

} // namespace fw
