// The Character LCD window: a green HD44780 panel drawn from the LCD model, whichever engine fills it.
#include "host/devices/models/char_lcd.h"
#include "host/devices/windows/device_window.h"
#include "host/toolkit/feature.h"
#include "platform/clock.h"

#include <algorithm>

namespace host {
namespace {

constexpr ui::Window kWindow{ui::HostWindowId::CharacterLcd};
constexpr ui::Canvas kCanvas{kWindow, 341};

constexpr int kCellWidth = 12;
constexpr int kCellHeight = 24;
constexpr int kColumnPitch = 14;
constexpr int kLinePitch = 28;
constexpr int kBlinkMs = 500;

struct LcdColours {
    ui::Colour panel, cell, text;
};

constexpr LcdColours kLit{{150, 200, 40}, {140, 188, 36}, {20, 40, 10}};
constexpr LcdColours kDark{{34, 44, 16}, {30, 40, 14}, {8, 12, 4}};
constexpr ui::Colour kBezel{20, 50, 20};

ui::Size g_shown_size; // of the display that the canvas was last fitted to

ui::Size PanelSize()
{
    return {g_CharLcd.columns * kColumnPitch + 28, g_CharLcd.lines_in_use * kLinePitch + 28};
}

// The display's codes are Latin-1.
std::string CharacterText(unsigned char code)
{
    if (code < 0x80)
        return std::string(1, static_cast<char>(code));
    return {static_cast<char>(0xC0 | code >> 6), static_cast<char>(0x80 | (code & 0x3F))};
}

void Paint(ui::Painter& painter)
{
    const LcdColours& colours = g_CharLcd.backlight ? kLit : kDark;
    // The window may be wider than the display, to show its whole title; the display stands in the middle.
    const int left = std::max(0, (painter.Width() - PanelSize().width) / 2);
    painter.Clear(kBezel);
    painter.FillRect({left + 8, 8, PanelSize().width - 16, painter.Height() - 16}, colours.panel);
    painter.SetFont({ui::kFixedFontName, 15, ui::kBold});
    for (int row = 0; row < g_CharLcd.lines_in_use; ++row) {
        const std::string& line = g_CharLcd.lines[row];
        for (int column = 0; column < g_CharLcd.columns; ++column) {
            const int x = left + 14 + kColumnPitch * column;
            const int y = 14 + kLinePitch * row;
            const bool at_cursor = row == g_CharLcd.cursor_row && column == g_CharLcd.cursor_column;
            const bool block = at_cursor && (g_CharLcd.cursor_style & 2) && g_CharLcd.blink_phase == 1;
            painter.FillRect({x, y, kCellWidth, kCellHeight}, block ? colours.text : colours.cell);
            if (column < std::ssize(line))
                painter.Text({x + 1, y + 2}, CharacterText(static_cast<unsigned char>(line[column])),
                             block ? colours.cell : colours.text);
            if (at_cursor && (g_CharLcd.cursor_style & 1))
                painter.FillRect({x, y + 21, kCellWidth, 3}, colours.text);
        }
    }
}

void Create()
{
    g_shown_size = {};
    CreateDeviceWindow(kWindow, "Quillon - Character LCD", PanelSize(),
                       ui::Column({kCanvas.Create(Paint, PanelSize())}).Margin(0));
}

void DrawCharacterLcd()
{
    if (!kWindow.Exists())
        Create();
    if (const ui::Size size = PanelSize(); size != g_shown_size) {
        g_shown_size = size;
        kCanvas.SetSize(size);
        kWindow.Resize(size);
        // A window widened for its title gives the canvas the room, and Paint centres the display in it.
        kCanvas.SetSize({std::max(size.width, kWindow.ContentSize().width), size.height});
    }
    if (!kWindow.IsShown())
        ShowDeviceWindow(kWindow, true);
    g_CharLcd.redraw = false;
    kCanvas.Redraw();
}

void Tick()
{
    const int phase = static_cast<int>(platform::ElapsedMilliseconds() / kBlinkMs % 2);
    if (phase != g_CharLcd.blink_phase && (g_CharLcd.cursor_style & 2)) {
        g_CharLcd.blink_phase = phase;
        g_CharLcd.redraw = true;
    }
    if (g_CharLcd.active && g_CharLcd.redraw)
        DrawCharacterLcd();
}

void Start()
{
    RegisterDeviceWindow(kWindow, {.create = Create, .shown = [] { kCanvas.Redraw(); }});
    ui::OnTick(ui::FastTick::CharacterLcd, Tick);
}

const ui::Feature kFeature({.start = Start});

} // namespace
} // namespace host
