#include "firmware/statements/frames/frame_model.h"

#include "firmware/interpreter/basic.h"
#include "firmware/statements/frames/frames.h"

#include <cstring>

namespace fw {

constinit FrameCell* frame = nullptr;
constinit FrameCell* outframe = nullptr;
constinit int framex = 0;
constinit int framey = 0;
constinit FramePanel* framepanels = nullptr;
constinit int num_panels = 0;
constinit int max_panels = 0;
constinit FrameOverlay* frame_overlays = nullptr;
constinit int num_overlays = 0;
constinit int max_overlays = 0;
constinit int overlay_zcounter = 0;
constinit bool framecursor_on = false;
constinit int frame_last_panel = 0;
constinit int lcd_cursor_x = -1;
constinit int lcd_cursor_y = -1;
constinit bool lcd_cursor_active = false;
constinit uint64_t lcd_cursor_blink_time = 0;
constinit bool lcd_cursor_blink_on = false;

namespace {

constexpr int kPanelSlotStep = 8;

} // namespace

void RequireFrame()
{
    if (!frame)
        error("Frame not created");
}

FramePanel& ActivePanelArg(Text argument)
{
    FramePanel& panel = framepanels[getint(argument, 1, num_panels) - 1];
    if (!panel.active)
        error("Panel not active");
    return panel;
}

void ensure_panels(int n)
{
    if (max_panels >= n)
        return;
    const int slots = (n + kPanelSlotStep - 1) / kPanelSlotStep * kPanelSlotStep;
    auto* grown = GetArray<FramePanel>(slots);
    if (framepanels)
        std::memcpy(grown, framepanels, sizeof(FramePanel) * num_panels);
    FreeMemory(framepanels);
    framepanels = grown;
    max_panels = slots;
}

FrameOverlay* find_overlay_by_panel(int id)
{
    for (int i = 0; i < num_overlays; ++i) {
        if (frame_overlays[i].panel_id == id)
            return &frame_overlays[i];
    }
    return nullptr;
}

void free_overlays()
{
    for (int i = 0; i < num_overlays; ++i)
        FreeMemory(frame_overlays[i].cells);
    FreeMemory(frame_overlays);
    frame_overlays = nullptr;
    num_overlays = max_overlays = overlay_zcounter = 0;
}

void FreeVirtualBuffers()
{
    for (int i = 0; i < max_panels; ++i) {
        FreeMemory(framepanels[i].vbuf);
        framepanels[i].vbuf = nullptr;
    }
}

FrameCell* panel_buf(const FramePanel& panel, int& row_length)
{
    if (panel.vbuf) {
        row_length = panel.vbuf_w;
        return panel.vbuf;
    }
    row_length = panel.host_buf ? panel.host_width : framex;
    return panel.host_buf ? panel.host_buf : frame;
}

common::CellArea panel_write_geometry(const FramePanel& panel)
{
    int row_length = 0;
    FrameCell* cells = panel_buf(panel, row_length);
    if (panel.vbuf)
        return {cells, row_length, 0, 0, panel.vbuf_w, panel.vbuf_h};
    return {cells, row_length, panel.left, panel.top, panel.Width(), panel.Height()};
}

PanelHost HostOf(int id, const FramePanel& panel)
{
    if (panel.host_buf) {
        if (const FrameOverlay* overlay = find_overlay_by_panel(id))
            return {overlay->cells, overlay->width, overlay->height};
    }
    return {frame, framex, framey};
}

bool PanelCursorOnScreen(int id, int& column, int& row)
{
    const FramePanel& panel = framepanels[id - 1];
    column = panel.left + panel.cur_x - (panel.vbuf ? panel.scroll_x : 0);
    row = panel.top + panel.cur_y - (panel.vbuf ? panel.scroll_y : 0);
    if (!panel.host_buf)
        return true;
    const FrameOverlay* overlay = find_overlay_by_panel(id);
    if (!overlay || !overlay->visible)
        return false;
    column += overlay->x;
    row += overlay->y;
    return true;
}

void framewritechar(int col, int row, int ch, int fg, int bg)
{
    if (col >= 0 && col < framex && row >= 0 && row < framey)
        frame[row * framex + col] = common::MakeTextCell(ch, fg, bg);
}

void closeframe()
{
    free_overlays();
    if (framepanels)
        FreeVirtualBuffers();
    FreeMemory(frame);
    FreeMemory(outframe);
    FreeMemory(framepanels);
    ForgetFrames();
}

void ForgetFrames()
{
    frame = outframe = nullptr;
    framepanels = nullptr;
    frame_overlays = nullptr;
    num_overlays = max_overlays = overlay_zcounter = 0;
    num_panels = max_panels = 0;
    framex = framey = 0;
    framecursor_on = false;
    frame_last_panel = 0;
    lcd_cursor_active = false;
    lcd_cursor_x = lcd_cursor_y = -1;
    lcd_cursor_blink_time = 0;
    lcd_cursor_blink_on = false;
}

} // namespace fw
