#include "firmware/graphics/text/display_console.h"

#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/shapes/shapes.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/graphics/text/text.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/routine_checks.h"
#include "firmware/system/time/timers.h"

namespace fw {
namespace {

constexpr uint32_t kCursorOnMilliseconds = 650; // of each second
constexpr int kTallestFontWithThinCursor = 12;

bool cursor_is_drawn;

// The option is set before the display's initialiser has run, and start-up may have something to say by then.
bool IsConsole()
{
    return Option.DISPLAY_CONSOLE && !DisplayArea().IsEmpty() && gui_font_width > 0;
}

void Backspace()
{
    CurrentX -= gui_font_width;
    if (CurrentX < 0) {
        CurrentY = static_cast<int16_t>(std::max(CurrentY - gui_font_height, 0));
        CurrentX = static_cast<int16_t>(gui_font_width * (Option.Width - 1));
    }
}

void Tab()
{
    // A line narrower than one tab stop never reaches the next; wrapping once takes fewer spaces than this.
    const int stop = std::max<int>(Option.Tab, 1);
    for (int spaces = 0; spaces < 2 * stop; ++spaces) {
        DisplayPutC(' ');
        if (CurrentX / gui_font_width % stop == 0)
            return;
    }
}

void LineFeed()
{
    if (CurrentY + 2 * gui_font_height <= ConsoleAreaHeight()) {
        CurrentY += gui_font_height;
    } else if (Option.NoScroll || !CanScrollDisplay()) {
        ClearScreen(gui_bcolour);
        CurrentX = CurrentY = 0;
    } else {
        ScrollDisplay(gui_font_height);
    }
}

} // namespace

void DisplayPutC(char character)
{
    if (!IsConsole())
        return;
    const auto code = static_cast<uint8_t>(character);
    if (FontOf(gui_font).Has(code) && CurrentX + gui_font_width > HRes) {
        CurrentX = 0;
        LineFeed();
    }
    switch (character) {
    case '\b': return Backspace();
    case '\t': return Tab();
    case '\n': return LineFeed();
    case '\r': CurrentX = 0; return;
    default: GUIPrintChar(gui_font, gui_fcolour, gui_bcolour, code); routinechecks();
    }
}

void ShowCursor(bool show)
{
    const bool visible = show && CursorTimer <= kCursorOnMilliseconds;
    if (!IsConsole() || visible == cursor_is_drawn)
        return;
    cursor_is_drawn = visible;

    // In the tiled video mode every colour but black sets the pixel.
    const int background = DISPLAY_TYPE == kMode1 ? kBlack : gui_bcolour;
    const int thickness = gui_font_height <= kTallestFontWithThinCursor ? 1 : 2;
    const Rect line = Rect::OfSize(CurrentX, CurrentY + gui_font_height - thickness, gui_font_width, thickness);
    DrawLine(line.left, line.top, line.right, line.top, thickness, visible ? gui_fcolour : background);
    MarkChanged(line.ClippedTo(DisplayArea()));
    routinechecks();
}

} // namespace fw
