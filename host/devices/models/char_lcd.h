// The character LCD that the Character LCD window shows: an HD44780 of up to 4 lines of 40 columns, filled by the
// host interpreter's LCD statements, by the core's LCD pins or by an I2C backpack on the core's bus. GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

inline constexpr int kCharLcdMaxLines = 4;

struct CharLcd {
    bool active = false;      // the window is in use: LCD INIT ran, or the core set one up
    std::string kind;         // "LCD" or "I2CLCD", whichever started it
    std::array<std::string, kCharLcdMaxLines> lines{}; // byte n is the character code at column n
    int lines_in_use = 2;
    int columns = 16;
    int cursor_row = 0;       // from 0
    int cursor_column = 0;
    int cursor_style = 0;     // bit 0 underline shown, bit 1 blinking block
    bool backlight = true;
    bool to_character_ram = false; // after a set-CGRAM-address command: data bytes are dropped
    int blink_phase = 0;
    bool redraw = false;      // something visible changed since the window last drew
};

inline CharLcd g_CharLcd;

// Empties the four lines and puts the cursor home.
void ResetCharLcd();

// Starts a display of 2 lines of 16 columns, backlit, with no cursor, as INIT and a recognised backpack do.
void StartCharLcd(std::string_view kind);

// One HD44780 byte, an instruction or (`is_data`) a character.
void CharLcdCommand(int byte, bool is_data);

// Text from the 1-based position of the 1-based line, widening the display when it must. False for a line outside
// 1 to 4, which changes nothing.
bool WriteCharLcdText(int line, int position, std::string_view text);

} // namespace host
