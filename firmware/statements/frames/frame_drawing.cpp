// The FRAME forms that put characters into the buffers: boxes, titles, dividers, printing, clearing and colours.
// None of them renders.

#include "firmware/graphics/colours.h"
#include "firmware/graphics/display.h"
#include "firmware/interpreter/basic.h"
#include "firmware/statements/frames/frame_model.h"

#include <algorithm>

namespace fw {
namespace {

int PanelId(const FramePanel& panel)
{
    return static_cast<int>(&panel - framepanels) + 1;
}

uint8_t ColourArg(const Arguments& args, int n, int absent)
{
    return RGB121(static_cast<int>(args.Int(n, 0, kWhite, absent)));
}

// A panel made by PANEL may lie against the frame's edge, where its border cells do not exist: they are skipped.
void PutHostCell(const PanelHost& host, int column, int row, int ch, int fg, int bg)
{
    if (host.Contains(column, row))
        host.cells[row * host.width + column] = common::MakeTextCell(ch, fg, bg);
}

bool IsDoubleBox(const PanelHost& host, const FramePanel& panel)
{
    const int column = panel.left - 1, row = panel.top - 1;
    return host.Contains(column, row) && common::IsDoubleCorner(host.cells[row * host.width + column]);
}

} // namespace

// BOX x, y, w, h [, cols [, rows [, colour [, DOUBLE]]]]
void FrameBox(Text arguments)
{
    const Arguments args(arguments, 8);
    const auto x = static_cast<int>(args.Int(0, 0, framex - 1));
    const auto y = static_cast<int>(args.Int(1, 0, framey - 1));
    const auto w = static_cast<int>(args.Int(2, 2, framex - x - 1));
    const auto h = static_cast<int>(args.Int(3, 2, framey - y - 1));
    const auto cols = static_cast<int>(args.Int(4, 1, framex, 1));
    const auto rows = static_cast<int>(args.Int(5, 1, framey, 1));
    const uint8_t fg = ColourArg(args, 6, gui_fcolour);
    const bool double_lines = args.Is(7, "DOUBLE");
    if (w < 2 * cols)
        error("Box too narrow");
    if (h < 2 * rows)
        error("Box too short");

    common::DrawBoxLines([fg](int64_t column, int64_t row, int ch) { framewritechar(column, row, ch, fg, 0); }, x, y,
                         w, h, cols, rows, double_lines);
    ensure_panels(num_panels + cols * rows);
    for (int m = 0; m < rows; ++m) {
        for (int n = 0; n < cols; ++n) {
            const auto left = static_cast<int>(x + common::BoxLineOffset(w, cols, n) + 1);
            const auto top = static_cast<int>(y + common::BoxLineOffset(h, rows, m) + 1);
            const auto right = static_cast<int>(x + common::BoxLineOffset(w, cols, n + 1) - 1);
            const auto bottom = static_cast<int>(y + common::BoxLineOffset(h, rows, m + 1) - 1);
            FramePanel& panel = framepanels[num_panels++];
            FreeMemory(panel.vbuf);
            panel = {.left = left, .top = top, .right = right, .bottom = bottom, .active = 1,
                     .fg = RGB121(gui_fcolour)};
        }
    }
}

// TITLE panel, text$ [, colour]
void FrameTitle(Text arguments)
{
    const Arguments args(arguments, 3);
    const FramePanel& panel = ActivePanelArg(args[0]);
    const std::string_view text = args.String(1);
    const uint8_t fg = args.Has(2) ? ColourArg(args, 2, 0) : panel.fg;
    const PanelHost host = HostOf(PanelId(panel), panel);
    const int row = panel.top - 1;
    const common::TitlePlace place = common::PlaceTitle(panel.left, panel.right, text.size(), IsDoubleBox(host, panel));
    const auto start = static_cast<int>(place.start);
    if (place.left_cap)
        PutHostCell(host, start - 1, row, place.left_character, fg, panel.bg);
    for (int i = 0; i < place.length; ++i)
        PutHostCell(host, start + i, row, static_cast<uint8_t>(text[i]), fg, panel.bg);
    if (place.right_cap)
        PutHostCell(host, start + static_cast<int>(place.length), row, place.right_character, fg, panel.bg);
}

// HLINE panel, row [, colour [, DOUBLE]]
void FrameHline(Text arguments)
{
    const Arguments args(arguments, 4);
    const FramePanel& panel = ActivePanelArg(args[0]);
    const int row = panel.top + static_cast<int>(args.Int(1, 0, panel.bottom - panel.top));
    const uint8_t fg = ColourArg(args, 2, gui_fcolour);
    const bool double_line = args.Is(3, "DOUBLE");
    const PanelHost host = HostOf(PanelId(panel), panel);
    const common::LineEnds ends = common::DividerEnds(double_line, IsDoubleBox(host, panel));
    PutHostCell(host, panel.left - 1, row, ends.left, fg, panel.bg);
    for (int column = panel.left; column <= panel.right; ++column)
        PutHostCell(host, column, row, common::LinesOf(double_line).horizontal, fg, panel.bg);
    PutHostCell(host, panel.right + 1, row, ends.right, fg, panel.bg);
}

// PRINT panel, text$ [, colour [, WRAP]]
void FramePrint(Text arguments)
{
    const Arguments args(arguments, 4);
    FramePanel& panel = ActivePanelArg(args[0]);
    frame_last_panel = PanelId(panel);
    const std::string_view text = args.String(1);
    const uint8_t fg = args.Has(2) ? ColourArg(args, 2, 0) : panel.fg;
    const auto mode = args.Is(3, "WRAP") ? common::PrintMode::Wrap : common::PrintMode::Clip;
    common::PrintCells(panel_write_geometry(panel), common::CellCursor{panel.cur_x, panel.cur_y}, text, fg, panel.bg,
                       mode);
}

// CLS [panel]
void FrameCls(Text arguments)
{
    if (AtStatementEnd(SkipSpaces(arguments))) {
        std::fill_n(frame, framex * framey, FrameCell{0});
        for (int i = 0; i < num_panels; ++i) {
            FramePanel& panel = framepanels[i];
            panel.cur_x = panel.cur_y = 0;
            if (panel.vbuf)
                std::fill_n(panel.vbuf, panel.vbuf_w * panel.vbuf_h, panel.Blank());
        }
        return;
    }
    const Arguments args(arguments, 1);
    FramePanel& panel = ActivePanelArg(args[0]);
    panel_write_geometry(panel).Fill(panel.Blank());
    panel.cur_x = panel.cur_y = 0;
}

// COLOUR panel, fg [, bg]
void FrameColour(Text arguments)
{
    const Arguments args(arguments, 3);
    FramePanel& panel = ActivePanelArg(args[0]);
    const uint8_t fg = RGB121(static_cast<int>(args.Int(1, 0, kWhite)));
    const uint8_t bg = args.Has(2) ? ColourArg(args, 2, 0) : panel.bg;
    panel.fg = fg;
    panel.bg = bg;
}

// x, y, text$ [, fg [, bg]]: straight into the frame, rightwards, wrapping to the next row and dropped at the bottom.
void FrameDirectWrite(Text arguments)
{
    const Arguments args(arguments, 5);
    int x = static_cast<int>(args.Int(0, 0, framex - 1));
    int y = static_cast<int>(args.Int(1, 0, framey - 1));
    const std::string_view text = args.String(2);
    const uint8_t fg = ColourArg(args, 3, gui_fcolour);
    const uint8_t bg = args.Has(4) ? ColourArg(args, 4, 0) : 0;
    for (const char ch : text) {
        if (x >= framex) {
            x = 0;
            ++y;
        }
        if (y >= framey)
            return;
        framewritechar(x++, y, static_cast<uint8_t>(ch), fg, bg);
    }
}

} // namespace fw
