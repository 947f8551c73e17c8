// FRAME INPUT: a line editor inside a panel, which renders as it goes.

#include "firmware/graphics/colours.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/string_functions.h"
#include "firmware/interpreter/variables.h"
#include "firmware/statements/frames/frame_model.h"
#include "firmware/system/console/console.h"

#include <string_view>

namespace fw {
namespace {

constexpr int kLongestEntry = 255;

struct EditedPanel {
    int id;
    FramePanel& panel;

    common::CellCursor<int> Cursor() const { return {panel.cur_x, panel.cur_y}; }

    void MoveTerminalCursor(int& column, int& row) const
    {
        PanelCursorOnScreen(id, column, row);
        SMoveCursor(column, row);
    }

    // Renders, and shows both cursors where typing goes.
    void Show(int& column, int& row) const
    {
        if (lcd_cursor_active)
            frame_restore_lcd_cursor();
        const bool sent = frame_render();
        MoveTerminalCursor(column, row);
        if (sent)
            SSPrintString("\33[?25h");
        if (framecursor_on)
            RestartCursorBlink(column, row);
    }
};

int WaitForKey(int column, int row)
{
    while (true) {
        CheckAbort();
        frame_blink_cursor(column, row);
        if (const int key = KXInkey(); key != kNoKey)
            return key;
    }
}

} // namespace

// INPUT panel, variable [, prompt$ [, colour]]
void FrameInput(Text arguments)
{
    const Arguments args(arguments, 4);
    FramePanel& panel = ActivePanelArg(args[0]);
    const EditedPanel edited{static_cast<int>(&panel - framepanels) + 1, panel};
    const Variable target = FindWritable(args[1], kTypeNumber | kTypeString);
    const std::string_view prompt = args.Has(2) ? args.String(2) : std::string_view();
    const uint8_t fg = args.Has(3) ? RGB121(static_cast<int>(args.Int(3, 0, kWhite))) : panel.fg;
    common::PrintCells(panel_write_geometry(panel), edited.Cursor(), prompt, fg, panel.bg,
                       common::PrintMode::InputEcho);

    char entry[kLongestEntry + 1];
    int length = 0;
    int column = 0, row = 0;
    while (true) {
        edited.Show(column, row);
        const int key = WaitForKey(column, row);
        if (lcd_cursor_active)
            frame_restore_lcd_cursor();
        if (framecursor_on)
            SSPrintString("\33[?25l");
        if (key == kKeyEnter || key == kKeyLineFeed)
            break;
        if ((key == kKeyBackspace || key == kKeyDelete) && length > 0) {
            common::EraseTypedCharacter(panel_write_geometry(panel), edited.Cursor(), common::MakeTextCell(' ', fg, panel.bg));
            --length;
        } else if (IsPrintableKey(key) && length < kLongestEntry) {
            entry[length++] = static_cast<char>(key);
            common::EchoTypedCharacter(panel_write_geometry(panel), edited.Cursor(), static_cast<uint8_t>(key), fg,
                                       panel.bg);
        }
    }
    panel.cur_x = 0;
    ++panel.cur_y;
    if (lcd_cursor_active)
        frame_restore_lcd_cursor();
    const bool sent = frame_render();
    edited.MoveTerminalCursor(column, row);
    if (sent)
        SSPrintString("\33[?25h");
    if (framecursor_on)
        RestartCursorBlink(column, row);

    const std::string_view text(entry, length);
    if (target.IsString()) {
        if (length > target.size)
            error("String too long");
        target.SetString(text);
    } else if (target.IsInteger()) {
        target.Integer() = LeadingInteger(text);
    } else {
        target.Float() = LeadingFloat(text);
    }
}

} // namespace fw
