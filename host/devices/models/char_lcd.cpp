#include "host/devices/models/char_lcd.h"

#include <algorithm>

namespace host {
namespace {

constexpr int kWideColumns = 20;
constexpr int kWidestColumns = 40;

// Display data addresses of the 20 x 4 layout: line 1 at &H00, line 3 at &H14, line 2 at &H40, line 4 at &H54.
void MoveToDisplayAddress(int address)
{
    struct Start {
        int address, row;
    };
    static constexpr Start kStarts[] = {{0x54, 3}, {0x40, 1}, {0x14, 2}, {0x00, 0}};
    for (const Start& start : kStarts) {
        if (address >= start.address) {
            g_CharLcd.cursor_row = start.row;
            g_CharLcd.cursor_column = address - start.address;
            return;
        }
    }
}

void RunInstruction(int byte)
{
    if (byte >= 0x40 && byte <= 0x7F)
        g_CharLcd.to_character_ram = true;
    else if (byte & 0x80 || (byte >= 1 && byte <= 3))
        g_CharLcd.to_character_ram = false;

    if (byte == 0x01) {
        ResetCharLcd();
    } else if (byte == 0x02 || byte == 0x03) {
        g_CharLcd.cursor_row = g_CharLcd.cursor_column = 0;
    } else if (byte >= 0x08 && byte <= 0x0F) {
        // Bit 1 shows the cursor, bit 0 makes it blink; display on and off is not simulated.
        g_CharLcd.cursor_style = (byte >> 1 & 1) | (byte & 1) << 1;
    } else if (byte & 0x80) {
        MoveToDisplayAddress(byte & 0x7F);
    } else {
        return; // entry mode, shifts and function set change nothing that is shown
    }
    g_CharLcd.redraw = true;
}

} // namespace

void ResetCharLcd()
{
    g_CharLcd.lines = {};
    g_CharLcd.cursor_row = g_CharLcd.cursor_column = 0;
    g_CharLcd.redraw = true;
}

void StartCharLcd(std::string_view kind)
{
    g_CharLcd.active = true;
    g_CharLcd.kind = kind;
    g_CharLcd.backlight = true;
    g_CharLcd.lines_in_use = 2;
    g_CharLcd.columns = 16;
    g_CharLcd.cursor_style = 0;
    g_CharLcd.to_character_ram = false;
    ResetCharLcd();
}

void CharLcdCommand(int byte, bool is_data)
{
    byte &= 0xFF;
    if (!is_data)
        return RunInstruction(byte);
    if (!g_CharLcd.to_character_ram)
        WriteCharLcdText(g_CharLcd.cursor_row + 1, g_CharLcd.cursor_column + 1, std::string(1, static_cast<char>(byte)));
}

bool WriteCharLcdText(int line, int position, std::string_view text)
{
    if (line < 1 || line > kCharLcdMaxLines)
        return false;
    // Text that starts beyond the widest display shows nothing, and must not pad the line without end.
    position = std::clamp(position, 1, kWidestColumns + 1);
    const int length = static_cast<int>(text.size());
    if (line > g_CharLcd.lines_in_use) {
        g_CharLcd.lines_in_use = kCharLcdMaxLines;
        g_CharLcd.columns = std::max(g_CharLcd.columns, kWideColumns);
    }
    const int last = position + length - 1;
    if (last > g_CharLcd.columns)
        g_CharLcd.columns = last <= kWideColumns ? kWideColumns : kWidestColumns;

    std::string& shown = g_CharLcd.lines[line - 1];
    if (static_cast<int>(shown.size()) < position - 1)
        shown.resize(position - 1, ' ');
    shown.replace(position - 1, std::min<size_t>(text.size(), shown.size() - (position - 1)), text);
    if (static_cast<int>(shown.size()) > g_CharLcd.columns)
        shown.resize(g_CharLcd.columns);

    g_CharLcd.cursor_row = line - 1;
    g_CharLcd.cursor_column = last;
    g_CharLcd.redraw = true;
    return true;
}

} // namespace host
