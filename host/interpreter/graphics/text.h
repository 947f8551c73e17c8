// Bitmap text on the simulated screen, and the console's echo on it.
#pragma once

#include "host/devices/models/display/picture.h"

#include <span>
#include <string_view>

namespace host {

inline constexpr int kBuiltinHostFonts = 8;

// The current font of TEXT and FRAME. Every run starts with font 1 at scale 1.
inline int g_ScreenFont = 1;
inline int g_ScreenFontScale = 1;

// A built-in font, or the program's DEFINEFONT block for that number. Do not keep one across a preparation.
class HostFont {
public:
    // A number that has no font gives font 1.
    explicit HostFont(int64_t number);
    static bool Exists(int64_t number);

    int CellWidth() const { return data_[0]; }
    int CellHeight() const { return data_[1]; }

    // False for a character that the font lacks, and beyond the end of a block that is too short.
    bool IsSet(char16_t character, int column, int row) const;

private:
    std::span<const uint8_t> data_;
};

enum class TextDirection { Across, Vertical, Inverted, Up, Down };

// The size that the text takes, with its corner at (0, 0). `scale` is from 1 to kMaxTextScale.
inline constexpr int64_t kMaxTextScale = 1 << 20;
Area TextBox(size_t length, const HostFont& font, int64_t scale, TextDirection direction);

// Draws only the set pixels. (x, y) is the top left corner of the text's box, whatever its direction.
void DrawBitmapText(Picture& picture, int64_t x, int64_t y, std::u16string_view text, const HostFont& font,
                    int64_t scale, Pixel colour, TextDirection direction = TextDirection::Across);

// One cell of a text screen in the current font: the character in bits 0-7, and the palette numbers of its
// foreground in bits 8-11 and its background in bits 12-15.
void DrawCharCellOnDisplay(uint16_t cell, int64_t column, int64_t row);

// OPTION LCDPANEL CONSOLE
struct ConsoleEcho {
    bool on = false;
    int font = 1;
    int64_t foreground = kWhitePixel;
    int64_t background = kBlackPixel;
    int x = 0; // of the next character
    int y = 0;
};

inline ConsoleEcho g_ConsoleEcho;

void EchoConsoleToDisplay(std::u16string_view text, bool newline);

} // namespace host
