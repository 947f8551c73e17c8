/*
 * Keeps a display that serves as the console in step with the prompt: it makes room for a row,
 * clears, erases behind the cursor and tells the terminal its size. The routines share the text
 * cursor, font and colours with the rest of the graphics code, and most return early when the
 * display is not the console.
 */
#include "firmware/system/console/console_screen.h"

#include "firmware/graphics/display.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/graphics/text/text.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"

#include <algorithm>

namespace fw {

namespace {

// These panels' controllers scroll only in portrait. Otherwise they are read back and rewritten, which takes seconds.
bool ScrollingIsTooSlow()
{
    return SpiPanelCanBeRead(Option.DISPLAY_TYPE) && Option.DISPLAY_ORIENTATION != kPortrait;
}

} // namespace

void PrepareDisplayForPrompt()
{
    if (!Option.DISPLAY_CONSOLE || VRes == 0)
        return;
    SetFont(PromptFont);
    // The colours are set before room is made, since clearing paints with gui_bcolour.
    gui_fcolour = PromptFC;
    gui_bcolour = PromptBC;

    // With a 320-pixel area, a 12-pixel font and CurrentY at 312, the row overflows by 4: the
    // picture scrolls up 4 pixels and CurrentY follows to 308.
    const int overflow = CurrentY + gui_font_height - ConsoleAreaHeight();
    if (overflow > 0) {
        if (Option.NoScroll || ScrollingIsTooSlow() || !CanScrollDisplay()) {
            ClearDisplayConsole();
        } else {
            ScrollDisplay(overflow);
            CurrentY -= overflow;
        }
    }
    if (CurrentX != 0)
        KXPrintString("\r\n");
}

int DefaultConsoleFont()
{
    return FontCode(Option.DISPLAY_TYPE == kMode2 ? 7 : 1);
}

void ResizeTerminal()
{
    if (Option.DISPLAY_CONSOLE)
        setterminal(std::max<int>(Option.Height, kDefaultConsoleLines),
                    std::max<int>(Option.Width, kDefaultConsoleColumns));
    else
        setterminal(Option.Height, Option.Width);
}

void ClearDisplayConsole()
{
    if (!Option.DISPLAY_CONSOLE)
        return;
    ClearScreen(gui_bcolour);
    CurrentX = 0;
    CurrentY = 0;
}

void EraseDisplayConsoleFromCursor()
{
    if (!Option.DISPLAY_CONSOLE || VRes == 0)
        return;
    const int next_row = CurrentY + gui_font_height;
    // The rest of the cursor's row goes first, then the full rows below it. Corners are inclusive,
    // hence the -1.
    if (CurrentX < HRes)
        DrawRectangle(CurrentX, CurrentY, HRes - 1, next_row - 1, gui_bcolour);
    if (next_row < ConsoleAreaHeight())
        DrawRectangle(0, next_row, HRes - 1, ConsoleAreaHeight() - 1, gui_bcolour);
}

} // namespace fw
